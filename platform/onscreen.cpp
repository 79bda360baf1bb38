#include "onscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QMargins FrameMargins(const QWidget* Window) {
    const QRect Outer = Window->frameGeometry();
    const QRect Inner = Window->geometry();
    return {Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
            Outer.bottom() - Inner.bottom()};
}

} // namespace

QPoint PlaceInside(const QRect& Frame, const QRect& Area) {
    const auto Axis = [](int Start, int Size, int AreaStart, int AreaSize) {
        return std::max(std::min(Start, AreaStart + AreaSize - Size), AreaStart);
    };
    return {Axis(Frame.left(), Frame.width(), Area.left(), Area.width()),
            Axis(Frame.top(), Frame.height(), Area.top(), Area.height())};
}

TOnScreen::TOnScreen(QWidget* Window) : QObject(Window), Window(Window) {
    Window->installEventFilter(this);
}

bool TOnScreen::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Window) {
        if (Event->type() == QEvent::Show) {
            Place();
        } else if (Event->type() == QEvent::Move && Window->isVisible() &&
                   FrameMargins(Window) != Frame) {
            Place();
        }
    }
    return QObject::eventFilter(Watched, Event);
}

void TOnScreen::Place() {
    Frame = FrameMargins(Window);
    // pos() is where the frame was asked to go, also while the platform has not placed it yet.
    const QRect Outer(Window->pos(), Window->frameGeometry().size());
    QScreen* Screen = QGuiApplication::screenAt(Outer.topLeft());
    if (Screen == nullptr) {
        Screen = Window->screen();
    }
    const QPoint Place = PlaceInside(Outer, Screen->availableGeometry());
    if (Place != Outer.topLeft()) {
        Window->move(Place);
    }
}
