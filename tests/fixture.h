#pragma once

#include <QTest>
#include <QWidget>

// Shown and holding the keyboard. Wayland does not promise to activate a window, so Qt's
// own wait gives up at once there; the compositor does activate it, a little later.
inline bool WaitActive(QWidget* Window) {
    return QTest::qWaitForWindowExposed(Window) &&
           QTest::qWaitFor([Window] { return Window->isActiveWindow(); });
}
