#pragma once

#include <QLineEdit>

// Makes Box read-only or editable, and repaints it only if that changes its look: Qt repaints
// a box on that whatever it shows. A box with neither the keyboard focus (its caret) nor
// selected text looks the same either way unless its style draws read-only boxes apart, which
// is found out by drawing the first such box both ways, and remembered for that style and
// palette.
void SetReadOnly(QLineEdit* Box, bool ReadOnly);
