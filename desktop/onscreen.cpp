#include "desktop/onscreen.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Keeps a window inside the available area of its screen at every show, and once more when
// the window manager's frame becomes known: that is only after the window is mapped.
class TOnScreen : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TOnScreen(QWidget* Window) : QObject(Window), Window(Window) {
        Window->installEventFilter(this);
        if (X11 != nullptr) {
            const char Name[] = "_NET_FRAME_EXTENTS";
            const auto Cookie = xcb_intern_atom(X11->connection(), 0, sizeof Name - 1, Name);
            if (auto* Reply = xcb_intern_atom_reply(X11->connection(), Cookie, nullptr)) {
                FrameExtents = Reply->atom;
                std::free(Reply);
            }
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }
    ~TOnScreen() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Window && Event->type() == QEvent::Show) {
            // pos() is where the frame was asked to go, also before the platform placed it.
            Place(Window->pos(), false);
            if (QWindow* Handle = Window->windowHandle(); Handle != Watching) {
                Watching = Handle;
                Handle->installEventFilter(this);
            }
        } else if (Event->type() == QEvent::Move || Event->type() == QEvent::Expose) {
            PlaceAgainIfFramed();
        }
        return QObject::eventFilter(Watched, Event);
    }

    // A window manager that frames the window without moving it sends no geometry event, and
    // Qt learns of the frame only from one: the frame shows in the window's properties.
    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
        const auto* Event = static_cast<const xcb_property_notify_event_t*>(Message);
        if (Type == "xcb_generic_event_t" && (Event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            Event->atom == FrameExtents && Window->internalWinId() == Event->window) {
            QTimer::singleShot(0, this, [this] { PlaceAgainIfFramed(); });
        }
        return false;
    }

private:
    // The frame as the window manager gives it, where it says; else as Qt knows it.
    QMargins FrameMargins() const {
        if (X11 != nullptr && FrameExtents != XCB_ATOM_NONE && Window->internalWinId() != 0) {
            xcb_connection_t* Connection = X11->connection();
            const auto Cookie =
                xcb_get_property(Connection, 0, static_cast<xcb_window_t>(Window->internalWinId()),
                                 FrameExtents, XCB_ATOM_CARDINAL, 0, 4);
            if (auto* Reply = xcb_get_property_reply(Connection, Cookie, nullptr)) {
                QMargins Margins;
                if (Reply->format == 32 && xcb_get_property_value_length(Reply) == 16) {
                    // Left, right, top, bottom.
                    const auto* Value = static_cast<const uint32_t*>(xcb_get_property_value(Reply));
                    Margins = QMargins(int(Value[0]), int(Value[2]), int(Value[1]), int(Value[3]));
                }
                std::free(Reply);
                if (!Margins.isNull()) {
                    return Margins;
                }
            }
        }
        const QRect Outer = Window->frameGeometry();
        const QRect Inner = Window->geometry();
        return {Inner.left() - Outer.left(), Inner.top() - Outer.top(),
                Outer.right() - Inner.right(), Outer.bottom() - Inner.bottom()};
    }

    // The position reported while the frame comes can be a passing one: start from the target.
    void PlaceAgainIfFramed() {
        if (Window->isVisible() && FrameMargins() != Frame) {
            Place(Target, true);
        }
    }

    // Before the window is mapped Qt places its frame; once it is framed, the client is placed
    // where that puts the frame, as Qt's own record of the frame can lag behind.
    void Place(QPoint From, bool Framed) {
        Frame = FrameMargins();
        const QRect Client = Window->geometry();
        const QRect Outer(From, Client.size().grownBy(Frame));
        QScreen* Screen = QGuiApplication::screenAt(Outer.topLeft());
        if (Screen == nullptr) {
            Screen = Window->screen();
        }
        Target = PlaceInside(Outer, Screen->availableGeometry());
        const QPoint Inside = Target + QPoint(Frame.left(), Frame.top());
        if (!Framed) {
            if (Target != Window->pos()) {
                Window->move(Target);
            }
        } else if (Inside != Client.topLeft()) {
            Window->windowHandle()->setPosition(Inside);
        }
    }

    QNativeInterface::QX11Application* const X11 =
        QGuiApplication::platformName() == "xcb"
            ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
            : nullptr;
    QWidget* Window;
    xcb_atom_t FrameExtents = XCB_ATOM_NONE;
    QMargins Frame;
    QPoint Target;
    QObject* Watching = nullptr;
};

// Gives a maximised window its former size back as soon as the window system reports it.
class TUnmaximiser : public QObject {
public:
    explicit TUnmaximiser(QWidget* Window) : QObject(Window) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::WindowStateChange) {
            auto* Window = static_cast<QWidget*>(Watched);
            // Once Qt has taken the new state in; asked at once, it would ask for no change.
            QMetaObject::invokeMethod(
                Window,
                [Window] {
                    if (Window->isMaximized()) {
                        Window->setWindowState(Window->windowState() & ~Qt::WindowMaximized);
                    }
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// Gives the activation back to the modal box that blocks the window it watches. Qt itself
// asks for that window's activation as it takes it in; asked afterwards, the box's request
// is the compositor's last word. Soon afterwards, too: the compositor grants it only against
// the latest input, the press of the click that activated the window.
class TModalInFront : public QObject {
public:
    explicit TModalInFront(QWidget* Window) : QObject(Window), Window(Window) {
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Window && Event->type() == QEvent::WindowActivate) {
            QWidget* Modal = QApplication::activeModalWidget();
            if (Modal != nullptr && Modal->window() != Window && Modal->isVisible()) {
                // Dropped should the box close first.
                QMetaObject::invokeMethod(
                    Modal,
                    [Modal] {
                        Modal->raise();
                        Modal->activateWindow();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    QWidget* Window;
};

} // namespace

bool CanPlaceWindows() {
    return !QGuiApplication::platformName().startsWith("wayland");
}

void RefuseMaximise(QWidget* Window) {
    if (!CanPlaceWindows()) {
        Window->installEventFilter(new TUnmaximiser(Window));
    }
}

void PlaceWindow(QWidget* Window, QPoint Home) {
    if (CanPlaceWindows()) {
        Window->move(Home);
        new TOnScreen(Window);
    }
}

void OpenOver(QWidget* Window, QWidget* Owner) {
    if (CanPlaceWindows()) {
        return;
    }
    // The compositor reads the parent when the window is first mapped.
    Window->winId();
    Window->windowHandle()->setTransientParent(Owner->window()->windowHandle());
}

void KeepModalInFront(QWidget* Window) {
    new TModalInFront(Window);
}

QPoint PlaceInside(const QRect& Frame, const QRect& Area) {
    const auto Axis = [](int Start, int Size, int AreaStart, int AreaSize) {
        return std::max(std::min(Start, AreaStart + AreaSize - Size), AreaStart);
    };
    return {Axis(Frame.left(), Frame.width(), Area.left(), Area.width()),
            Axis(Frame.top(), Frame.height(), Area.top(), Area.height())};
}
