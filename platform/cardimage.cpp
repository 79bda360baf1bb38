/*
 * Turns a left press and release, both on the label, into one clicked signal.
 */
#include "cardimage.h"

#include <QMouseEvent>

TCardImage::TCardImage(QWidget* Parent) : QLabel(Parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
}

void TCardImage::mousePressEvent(QMouseEvent* Event) {
    Pressed = Event->button() == Qt::LeftButton;
    Event->accept();
}

void TCardImage::mouseReleaseEvent(QMouseEvent* Event) {
    const bool Click = Pressed && Event->button() == Qt::LeftButton &&
                       rect().contains(Event->position().toPoint());
    // Cleared on any release, so another one without a new left press emits nothing.
    Pressed = false;
    Event->accept();
    if (Click) {
        emit clicked();
    }
}
