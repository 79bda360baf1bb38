#pragma once

#include "odds/exact.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An argument as it can be shown on a terminal: control characters and bytes that are no
// UTF-8 escaped, so a bad argument cannot drive the terminal.
std::string Shown(std::string_view Text);

// A fraction in lowest terms, "3/4", or a whole number alone.
std::string Fraction(const TBigUInt& Numerator, const TBigUInt& Denominator);
std::string Fraction(const TFraction& Value);

// Numerator / Denominator rounded half up to Places decimals, without floating point.
std::string Decimal(const TBigUInt& Numerator, const TBigUInt& Denominator, int Places);
std::string Decimal(const TFraction& Value, int Places);

// Text filled with spaces to Width, on the right or, with Right, on the left.
std::string Pad(std::string Text, size_t Width, bool Right = false);

// Part / Whole as a percentage of two decimals, "12.50%".
std::string Percent(const TBigUInt& Part, const TBigUInt& Whole);
std::string Percent(int64_t Part, int64_t Whole);

// Text in lines of at most 90 columns, broken between words; a new line in the text starts
// one. Each line's words start at column Indent: the caller has filled the first line's
// columns before it, and the others begin with as many spaces.
std::string Wrapped(const std::string& Text, size_t Indent = 0);

// Draws the bar on a terminal only, and once a run has taken a second, so quick runs stay
// quiet and a log gets no bar.
class TProgressBar {
public:
    TProgressBar();
    void operator()(uint64_t Done, uint64_t Total);

private:
    std::chrono::steady_clock::time_point Start;
    bool Terminal;
    bool Drawn = false;
};
