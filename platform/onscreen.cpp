#include "onscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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
    if (Watched == Window && Event->type() == QEvent::Show) {
        // pos() is where the frame was asked to go, also before the platform placed it.
        Place(Window->pos());
        if (QWindow* Handle = Window->windowHandle(); Handle != Watching) {
            Watching = Handle;
            Handle->installEventFilter(this);
        }
    } else if ((Event->type() == QEvent::Move || Event->type() == QEvent::Expose) &&
               Window->isVisible() && FrameMargins(Window) != Frame) {
        // The frame is known once the window is mapped: a move tells when the window
        // manager shifts the client for it, an expose when it leaves the client in place.
        // The position reported meanwhile can be a passing one: start from the target.
        Place(Target);
    }
    return QObject::eventFilter(Watched, Event);
}

void TOnScreen::Place(QPoint From) {
    Frame = FrameMargins(Window);
    const QRect Outer(From, Window->frameGeometry().size());
    QScreen* Screen = QGuiApplication::screenAt(Outer.topLeft());
    if (Screen == nullptr) {
        Screen = Window->screen();
    }
    Target = PlaceInside(Outer, Screen->availableGeometry());
    if (Target != Window->pos()) {
        Window->move(Target);
    }
}
