#pragma once

#include <QProxyStyle>

// The application's style: the platform's, with standard icons that read their pictures only
// once one is drawn or measured. Qt decodes every picture of an icon as the icon is made,
// loading each image plugin to do it, and a menu bar makes one as it is made: that of the
// button it shows only when its titles do not fit. Without this the table would come up some
// 1.5 ms later with 0.4 MB more, past the start-up budget (bench/README.md).
class TAppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option = nullptr,
                       const QWidget* Widget = nullptr) const override;
};
