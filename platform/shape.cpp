#include "platform/shape.h"

#include <QMouseEvent>
#include <QPainter>

// An opaque fill covers every pixel, so nothing beneath the shape need be drawn first.
TShape::TShape(QWidget* Parent) : QWidget(Parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, Brush.alpha() == 255);
}

void TShape::SetBrushColor(const QColor& Color) {
    Brush = Color;
    setAttribute(Qt::WA_OpaquePaintEvent, Brush.alpha() == 255);
    update();
}

void TShape::SetPenColor(const QColor& Color) {
    Pen = Color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.fillRect(rect(), Brush);
    // The outline costs most of the paint, and in the fill's own opaque colour (as the
    // selection bars have it) it changes no pixel.
    if (Pen != Brush || Brush.alpha() != 255) {
        Painter.setPen(Pen);
        Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// The shape has no click handler, but a click on it must not reach what lies below.
void TShape::mousePressEvent(QMouseEvent* Event) {
    Event->accept();
}
