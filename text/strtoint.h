#pragma once

#include <QString>

#include <cstdint>

// Decimal text to a signed 32-bit number; throws std::runtime_error
// ("\"text\" is an invalid integer") on empty text, non-digits or overflow.
int32_t StrToInt(const QString& Text);
