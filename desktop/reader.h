#pragma once

#include <QLineEdit>

class QAccessibleEvent;

// What a screen reader is told beyond Qt's own events. Readers speak a change only on the
// object they hold as the focus. Before Qt 6.8, Qt sends a changed name or description
// without its text, which Orca 43 cannot speak, and has no announcements; readers do speak
// the whole of an object the focus moves to, and text that arrives in the focused box after
// Return or Tab.

// Sends Event to a listening reader; only one needs it, and sending one makes the interfaces.
void SendToReader(QAccessibleEvent& Event);
// The reader's attention moves to Target, which keeps no keyboard focus: it reads Target's
// name and state, and then each change of its state.
void PointReaderAt(QWidget* Target);
// Before a step of the round: the reader lets go of what it holds, a card it was pointed at
// or its review of the window. It then speaks no change the step makes to a card; said after
// the step, the cleared mark of a card it held came first. Its attention passes to Focus,
// which holds the keyboard focus, before Qt 6.8, and to Focus's parent from 6.8 (see
// reader.cpp).
void LetGo(QWidget* Focus);
// The reader hears News about Box, which holds the keyboard focus and which LetGo has handed
// the reader's attention; the box's text stays as it is. From Qt 6.8 an announcement;
// before, text arriving in the box.
void TellInBox(QLineEdit* Box, const QString& News);
// The reader reads Widget, which holds the keyboard focus, afresh, as when the focus has
// just come to it. A reader re-reads nothing it holds already, so Widget comes to it as an
// object of its own.
void ReadFocusAgain(QWidget* Widget);
// The reader hears the new name of Widget, which holds the keyboard focus: from Qt 6.8 Qt's
// own event says it; before, Widget is read afresh.
void TellNewName(QWidget* Widget);
