#pragma once

#include <QString>

// Text with every control character written out, as \r, \n, \t or \x1b, and the line and
// paragraph separators as \u2028 and \u2029: a file's name shows as it is spelt, and cannot
// break a message's lines, move its cursor or hide as nothing.
QString Escaped(const QString& Text);
