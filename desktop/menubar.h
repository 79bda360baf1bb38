#pragma once

#include <QMenuBar>

// The menu bar's hold on the keyboard shows and is easily left: the title that the keyboard
// is on is highlighted as an open menu's is, also while no menu is open (after Alt, or
// Escape out of a menu), and a mouse press elsewhere in the window gives the focus back to
// where it was, as Escape does.
void ShowMenuBarFocus(QMenuBar* Bar);
