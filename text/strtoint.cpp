/*
 * Parses an optional sign and ASCII digits into a wider 64-bit value, then narrows it once the
 * range is checked.
 */
#include "text/strtoint.h"

#include <limits>
#include <stdexcept>

int32_t StrToInt(const QString& Text) {
    const auto Invalid = [&Text] {
        return std::runtime_error(QString("\"%1\" is an invalid integer").arg(Text).toStdString());
    };
    qsizetype i = 0;
    const bool Negative = Text.startsWith(u'-');
    if (Negative || Text.startsWith(u'+')) {
        i = 1;
    }
    if (i >= Text.size()) {
        throw Invalid();
    }
    int64_t Value = 0;
    for (; i < Text.size(); ++i) {
        const char16_t Ch = Text[i].unicode();
        if (Ch < u'0' || Ch > u'9') {
            throw Invalid();
        }
        Value = Value * 10 + (Ch - u'0');
        // Allows one above the maximum, since 2147483648 is valid once negated; stopping here also
        // keeps Value from overflowing.
        if (Value > int64_t(std::numeric_limits<int32_t>::max()) + 1) {
            throw Invalid();
        }
    }
    if (Negative) {
        Value = -Value;
    }
    // Catches 2147483648 without a minus.
    if (Value > std::numeric_limits<int32_t>::max()) {
        throw Invalid();
    }
    return static_cast<int32_t>(Value);
}
