#include "platform/appstyle.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

bool Whole(qreal Value) {
    return Value == std::round(Value);
}

bool Solid(const QBrush& Brush) {
    return Brush.style() == Qt::SolidPattern || Brush.style() == Qt::NoBrush;
}

} // namespace

QIcon TAppStyle::standardIcon(StandardPixmap Which, const QStyleOption* Option,
                              const QWidget* Widget) const {
    // An option lives only for the call, so an icon asked for with one is read at once.
    if (Option != nullptr) {
        return QProxyStyle::standardIcon(Which, Option, Widget);
    }
    return QIcon(new TLazyIconEngine(baseStyle(), Which, Widget));
}

void TAppStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option,
                              QPainter* Painter, const QWidget* Widget) const {
    if (Element == PE_PanelLineEdit && DrawKeptPanel(Option, Painter, Widget)) {
        return;
    }
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
}

// The kept picture stands in only where it gives the style's own pixels: Fusion, whose panel
// depends on nothing but the option and the painter's pen and brush; solid colours, which
// draw the same anywhere; a raster image of 32-bit pixels moved by whole pixels at a whole
// scale; and a repaint that lies inside the text area, where the picture is opaque.
bool TAppStyle::DrawKeptPanel(const QStyleOption* Option, QPainter* Painter,
                              const QWidget* Widget) const {
    const auto* Frame = qstyleoption_cast<const QStyleOptionFrame*>(Option);
    QPaintEngine* Engine = Painter->paintEngine();
    if (Frame == nullptr || Engine == nullptr || Engine->type() != QPaintEngine::Raster ||
        baseStyle()->name().compare("fusion", Qt::CaseInsensitive) != 0 || Painter->hasClipping() ||
        Painter->opacity() != 1.0 ||
        Painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        !Solid(Painter->brush()) || !Solid(Painter->pen().brush()) ||
        Frame->palette.base().style() != Qt::SolidPattern) {
        return false;
    }
    // Fusion leaves the panel of a spin box's or a combo box's editor to its owner.
    const QWidget* Owner = Widget != nullptr ? Widget->parentWidget() : nullptr;
    if (qobject_cast<const QAbstractSpinBox*>(Owner) || qobject_cast<const QComboBox*>(Owner)) {
        return false;
    }
    const QPaintDevice* Device = Engine->paintDevice();
    if (Device == nullptr || Device->devType() != QInternal::Image) {
        return false;
    }
    const QImage::Format Format = static_cast<const QImage*>(Device)->format();
    if (Format != QImage::Format_RGB32 && Format != QImage::Format_ARGB32 &&
        Format != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const QTransform Place = Painter->deviceTransform();
    const qreal Scale = Place.m11();
    if (Place.type() > QTransform::TxScale || Place.m22() != Scale || Scale < 1 || !Whole(Scale) ||
        !Whole(Place.dx()) || !Whole(Place.dy())) {
        return false;
    }
    const QRect Text = subElementRect(SE_LineEditContents, Frame, Widget) & Frame->rect;
    const QRegion Repainted = Engine->systemClip();
    if (Text.isEmpty() || Repainted.isEmpty() ||
        !Repainted.subtracted(Place.mapRect(QRectF(Text)).toRect()).isEmpty()) {
        return false;
    }

    const auto Same = [&](const TPanel& Panel) {
        return Panel.Size == Frame->rect.size() && Panel.Scale == Scale &&
               Panel.State == Frame->state && Panel.Direction == Frame->direction &&
               Panel.LineWidth == Frame->lineWidth && Panel.Pen == Painter->pen() &&
               Panel.Brush == Painter->brush() && Panel.Palette == Frame->palette;
    };
    auto Kept = std::find_if(Panels.begin(), Panels.end(), Same);
    if (Kept == Panels.end()) {
        QImage Picture(Frame->rect.size() * Scale, QImage::Format_ARGB32_Premultiplied);
        Picture.setDevicePixelRatio(Scale);
        Picture.fill(Qt::transparent);
        QStyleOptionFrame AtOrigin = *Frame;
        AtOrigin.rect.moveTopLeft({0, 0});
        {
            QPainter Drawing(&Picture);
            Drawing.setPen(Painter->pen());
            Drawing.setBrush(Painter->brush());
            Drawing.setRenderHints(Painter->renderHints());
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, &AtOrigin, &Drawing, Widget);
        }
        const QRect Inside((Text.topLeft() - Frame->rect.topLeft()) * Scale, Text.size() * Scale);
        bool Opaque = true;
        for (int y = Inside.top(); y <= Inside.bottom() && Opaque; ++y) {
            const auto* Row = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
            Opaque = std::all_of(Row + Inside.left(), Row + Inside.right() + 1,
                                 [](QRgb Pixel) { return qAlpha(Pixel) == 255; });
        }
        // A few looks are all a window's boxes have; more come only from a changing palette.
        constexpr size_t MostKept = 16;
        if (Panels.size() == MostKept) {
            Panels.erase(Panels.begin());
        }
        Panels.push_back({Frame->rect.size(), Scale, Frame->state, Frame->direction,
                          Frame->lineWidth, Frame->palette, Painter->pen(), Painter->brush(),
                          Picture, Opaque});
        Kept = Panels.end() - 1;
    }
    if (!Kept->Opaque) {
        return false;
    }
    Painter->drawImage(QPointF(Frame->rect.topLeft()), Kept->Picture);
    return true;
}
