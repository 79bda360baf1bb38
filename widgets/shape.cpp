#include "widgets/shape.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget* Parent) : QWidget(Parent) {}

void TShape::SetBrushColor(const QColor& Color) {
    Brush = Color;
    update();
}

void TShape::SetPenColor(const QColor& Color) {
    Pen = Color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.fillRect(rect(), Brush);
    Painter.setPen(Pen);
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The shape has no click handler, but a click on it must not reach what lies below.
void TShape::mousePressEvent(QMouseEvent* Event) {
    Event->accept();
}
