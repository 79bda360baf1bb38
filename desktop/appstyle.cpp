#include "desktop/appstyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// Stands for the icon that the style would have given, and asks the style for it the
// first time anything of the icon is wanted.
class TLazyIconEngine : public QIconEngine {
public:
    TLazyIconEngine(const QStyle* Style, QStyle::StandardPixmap Which, const QWidget* Widget)
        // Qt 6.4's QPointer takes no const type; neither is changed through it.
        : Style(const_cast<QStyle*>(Style)), Which(Which), Widget(const_cast<QWidget*>(Widget)) {}

    // Drawn into Rect as it stands, as Qt's own engines do: asking the icon to paint would
    // fit the rectangle to the icon a second time.
    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode,
               QIcon::State State) override {
        const QPaintDevice* Device = Painter->device();
        const qreal Scale =
            Device != nullptr ? Device->devicePixelRatio() : qApp->devicePixelRatio();
        Painter->drawPixmap(Rect, Icon().pixmap(Rect.size(), Scale, Mode, State));
    }
    QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
        return Icon().actualSize(Size, Mode, State);
    }
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
        return Icon().pixmap(Size, 1.0, Mode, State);
    }
    QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State,
                         qreal Scale) override {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        return Icon().pixmap(Size, Scale, Mode, State);
#else
        // Before Qt 6.8, QIcon passes the size in device pixels.
        return Icon().pixmap(Size / Scale, Scale, Mode, State);
#endif
    }
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override {
        return Icon().availableSizes(Mode, State);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TLazyIconEngine"); }
    QIconEngine* clone() const override { return new TLazyIconEngine(*this); }

private:
    QIcon& Icon() {
        if (!Read) {
            Read = true;
            if (Style) {
                Real = Style->standardIcon(Which, nullptr, Widget);
            }
        }
        return Real;
    }

    QPointer<QStyle> Style;
    QStyle::StandardPixmap Which;
    QPointer<QWidget> Widget;
    bool Read = false;
    QIcon Real;
};

} // namespace

QIcon TAppStyle::standardIcon(StandardPixmap Which, const QStyleOption* Option,
                              const QWidget* Widget) const {
    // An option lives only for the call, so an icon asked for with one is read at once.
    if (Option != nullptr) {
        return QProxyStyle::standardIcon(Which, Option, Widget);
    }
    return QIcon(new TLazyIconEngine(baseStyle(), Which, Widget));
}
