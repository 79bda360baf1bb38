#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Whether the platform lets a program place its windows. X11 does; Wayland does not: there
// the compositor places every window and tells no program where.
bool CanPlaceWindows();

// Where the compositor places the windows (Wayland), a maximised Window is given its former
// size back at once. A window there cannot ask for a sizeable border without a maximise
// button, Qt's title bar draws one, and a bigger table would only show empty background; a
// window of one fixed size is no way out, as the compositor ends a program whose fixed-size
// window it has maximised. Elsewhere does nothing.
void RefuseMaximise(QWidget* Window);

// Puts a top-level window at Home where the platform lets a program place it, and keeps it
// inside its screen's available area at every show, frame included; elsewhere the window is
// not moved.
void PlaceWindow(QWidget* Window, QPoint Home);

// Where the compositor places the windows, makes Window, a separate top-level window, the
// transient of Owner's window, so that it opens over it; elsewhere does nothing.
void OpenOver(QWidget* Window, QWidget* Owner);

// While a modal box is up, Window taking the activation, as a click on it gives it where the
// compositor knows nothing of the box's modality (mutter on Wayland), hands it back to the
// box, so that the box stays in front and its keys work.
void KeepModalInFront(QWidget* Window);

// Where a window whose outer frame is Frame goes so that the frame lies inside Area: moved
// as little as needed, never resized; along a side where it is larger than Area, its top or
// left edge sits at Area's.
QPoint PlaceInside(const QRect& Frame, const QRect& Area);
