#pragma once

#include <QColor>

#include <cstdint>

// Colour words hold red in the low byte, then green, then blue.
inline QColor ColorFromWord(uint32_t Word) {
    return QColor(int(Word & 0xFF), int((Word >> 8) & 0xFF), int((Word >> 16) & 0xFF));
}
