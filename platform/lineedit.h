#pragma once

#include <QLineEdit>

// Makes Box read-only or editable, and repaints it only if that changes its look: Qt repaints
// a box on that whatever it shows. A box with neither the keyboard focus (its caret) nor
// selected text looks the same either way unless its style draws read-only boxes apart, which
// is found out by drawing the first such box both ways, and remembered for that style and
// palette.
void SetReadOnly(QLineEdit* Box, bool ReadOnly);

// Gives Box its text and repaints only the area the text is drawn in, where Qt repaints the
// whole box, its frame too; nothing if the text stays the same. A box with the keyboard focus
// or selected text, or at a fractional scale, takes Qt's way.
void SetText(QLineEdit* Box, const QString& Text);

// The part of Box its text is drawn in, as QLineEdit lays it out.
QRect TextArea(const QLineEdit* Box);
