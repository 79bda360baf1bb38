#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Where a window whose outer frame is Frame goes so that the frame lies inside Area: moved
// as little as needed, never resized; along a side where it is larger than Area, its top or
// left edge sits at Area's.
QPoint PlaceInside(const QRect& Frame, const QRect& Area);

// Keeps a top-level window inside the available area of its screen at every show, and once
// more when the window manager's frame becomes known (it is drawn only after the window
// is mapped).
class TOnScreen : public QObject {
public:
    explicit TOnScreen(QWidget* Window);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Place(QPoint From);

    QWidget* Window;
    QMargins Frame;
    QPoint Target;
    QObject* Watching = nullptr;
};
