#include "cardimage.h"

#include <QMouseEvent>

TCardImage::TCardImage(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
}

void TCardImage::mousePressEvent(QMouseEvent* event) {
    Pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TCardImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool Click = Pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    Pressed = false;
    event->accept();
    if (Click) {
        emit clicked();
    }
}
