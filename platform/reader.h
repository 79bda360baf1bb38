#pragma once

#include <QLineEdit>

// What a screen reader is told beyond Qt's own events. Readers speak a change only on the
// object they hold as the focus, and some (Orca 43 on Qt 6.4) speak neither a new name nor
// a new description there; they do speak the whole of an object the focus moves to, and
// text that arrives in the focused box after Return or Tab.

// The reader's attention moves to Target, which keeps no keyboard focus: it reads Target's
// name and state, and then each change of its state.
void PointReaderAt(QWidget* Target);
// The reader hears News as text arriving in Box, which holds the keyboard focus; the box's
// text stays as it is. Its attention passes through the box's parent first, so it lets go of
// what it held: a card it was pointed at, or its review of the window as it was.
void TellInBox(QLineEdit* Box, const QString& News);
// The reader reads Widget, which holds the keyboard focus, afresh: its new name, as after a
// press of a button whose caption it changed. A reader re-reads nothing it holds already,
// so Widget comes to it as an object of its own.
void ReadFocusAgain(QWidget* Widget);
