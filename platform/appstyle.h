#pragma once

#include <QImage>
#include <QPalette>
#include <QPen>
#include <QProxyStyle>

#include <vector>

// The application's style: the platform's, with two savings that leave every pixel as it was.
// - Standard icons read their pictures only once one is drawn or measured. Qt decodes every
//   picture of an icon as the icon is made, loading each image plugin to do it, and a menu
//   bar makes one as it is made: that of the button it shows only when its titles do not fit.
// - A line edit's panel repainted only inside its text area, as a box whose text changes is
//   (SetText), is copied from a picture of the panel kept for its look. Fusion's antialiased
//   frame is most of what repainting a box costs.
class TAppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option = nullptr,
                       const QWidget* Widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget = nullptr) const override;

private:
    // A panel as the base style draws it, and whether it covers the text area opaquely, so
    // that what lies beneath makes no difference there.
    struct TPanel {
        QSize Size;
        qreal Scale;
        QStyle::State State;
        Qt::LayoutDirection Direction;
        int LineWidth;
        QPalette Palette;
        QPen Pen;
        QBrush Brush;
        QImage Picture;
        bool Opaque;
    };

    bool DrawKeptPanel(const QStyleOption* Option, QPainter* Painter, const QWidget* Widget) const;

    mutable std::vector<TPanel> Panels; // the latest last
};
