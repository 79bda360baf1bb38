/*
 * Turns arguments, exact fractions and percentages into text, breaks prose into lines, and draws a
 * progress bar on standard error. Numbers stay in TBigUInt until they are digits: the overloads
 * for TFraction and int64_t unpack or convert and hand on to the big-number ones, and a percentage
 * is a decimal of a hundredfold part. The text functions keep no state between calls. The bar
 * shares one flag with a signal handler, set before it draws and cleared once its line is ended.
 */
#include "odds/format.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <unistd.h>

std::string Shown(std::string_view Text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string Result;
    const auto Escape = [&](unsigned char Byte) {
        Result += "\\x";
        Result += Hex[Byte >> 4];
        Result += Hex[Byte & 15];
    };
    for (size_t i = 0; i < Text.size();) {
        const auto Byte = static_cast<unsigned char>(Text[i]);
        // Doubling the backslash keeps the output unambiguous: a typed \x1b cannot be taken for an
        // escaped control byte.
        if (Byte == '\\') {
            Result += "\\\\";
        } else if (Byte == '\n' || Byte == '\t' || Byte == '\r') {
            Result += Byte == '\n' ? "\\n" : Byte == '\t' ? "\\t" : "\\r";
        } else if (Byte < 0x20 || Byte == 0x7f) {
            Escape(Byte);
        } else if (Byte < 0x80) {
            Result += static_cast<char>(Byte);
        } else {
            // A well-formed sequence, shortest form, no surrogate, and not a C1 control.
            const size_t Length = Byte >= 0xc2 && Byte <= 0xdf   ? 2
                                  : Byte >= 0xe0 && Byte <= 0xef ? 3
                                  : Byte >= 0xf0 && Byte <= 0xf4 ? 4
                                                                 : 0;
            uint32_t Code = Length == 2 ? Byte & 0x1fu : Length == 3 ? Byte & 0x0fu : Byte & 7u;
            // The length test comes first, so that no byte past the end is read.
            bool Good = Length != 0 && i + Length <= Text.size();
            for (size_t k = 1; Good && k < Length; ++k) {
                const auto Next = static_cast<unsigned char>(Text[i + k]);
                Good = (Next & 0xc0) == 0x80;
                Code = Code << 6 | (Next & 0x3fu);
            }
            const uint32_t Least = Length == 2 ? 0x80 : Length == 3 ? 0x800 : 0x10000;
            // The bytes c2 85 give 2 << 6 | 5 = 0x85, a C1 control, so they fail here and come out
            // as \xc2\x85.
            Good = Good && Code >= Least && Code <= 0x10ffff && (Code < 0xd800 || Code > 0xdfff) &&
                   Code > 0x9f;
            if (Good) {
                Result.append(Text.substr(i, Length));
                i += Length;
                continue;
            }
            // Just this byte is passed over; those after it are looked at afresh, so a good
            // character behind a bad byte survives.
            Escape(Byte);
        }
        ++i;
    }
    return Result;
}

std::string Fraction(const TBigUInt& Numerator, const TBigUInt& Denominator) {
    const TBigUInt Divisor = Gcd(Numerator, Denominator);
    if (Divisor.IsZero()) {
        return "0";
    }
    const TBigUInt Lower = TBigUInt::DivMod(Denominator, Divisor).first;
    const std::string Upper = TBigUInt::DivMod(Numerator, Divisor).first.ToString();
    return Lower == TBigUInt(1) ? Upper : Upper + "/" + Lower.ToString();
}

std::string Fraction(const TFraction& Value) {
    return Fraction(Value.Numerator, Value.Denominator);
}

std::string Decimal(const TBigUInt& Numerator, const TBigUInt& Denominator, int Places) {
    TBigUInt Power = 1;
    for (int i = 0; i < Places; ++i) {
        Power = Power * 10;
    }
    // Adding half a unit before the division rounds half up: 1/8 to 2 places is (1 * 100 * 2 + 8)
    // / 16 = 13, shown as 0.13. Denominator must be above zero.
    const TBigUInt Scaled =
        TBigUInt::DivMod(Numerator * Power * 2 + Denominator, Denominator * 2).first;
    const auto [Whole, Part] = TBigUInt::DivMod(Scaled, Power);
    std::string Fractional = Part.ToString();
    // As a number the remainder has no leading zeros: 1/20 to 2 places leaves 5, which has to read
    // 05.
    Fractional.insert(0, static_cast<size_t>(Places) - Fractional.size(), '0');
    return Whole.ToString() + (Places > 0 ? "." + Fractional : "");
}

std::string Decimal(const TFraction& Value, int Places) {
    return Decimal(Value.Numerator, Value.Denominator, Places);
}

std::string Pad(std::string Text, size_t Width, bool Right) {
    if (Text.size() < Width) {
        Text.insert(Right ? 0 : Text.size(), Width - Text.size(), ' ');
    }
    return Text;
}

std::string Percent(const TBigUInt& Part, const TBigUInt& Whole) {
    return Decimal(Part * 100, Whole, 2) + "%";
}

std::string Percent(int64_t Part, int64_t Whole) {
    return Percent(TBigUInt(static_cast<uint64_t>(Part)), TBigUInt(static_cast<uint64_t>(Whole)));
}

std::string Wrapped(const std::string& Text, size_t Indent) {
    const std::string Margin = "\n" + std::string(Indent, ' ');
    std::string Result;
    std::istringstream Lines(Text);
    // Reading the last line runs into the end of the text and sets eof, so no margin follows it.
    for (std::string Line; std::getline(Lines, Line); Result += Lines.eof() ? "" : Margin) {
        size_t Column = Indent;
        std::istringstream Words(Line);
        for (std::string Word; Words >> Word;) {
            // Columns, not bytes: a character of several bytes takes one.
            const auto Width = static_cast<size_t>(std::count_if(
                Word.begin(), Word.end(), [](char Byte) { return (Byte & 0xc0) != 0x80; }));
            // The 1 is the space before the word: at column 84 a word of 5 still fits, one of 6
            // moves down. The first word of a line is never moved, so an overlong one stays uncut.
            if (Column > Indent && Column + 1 + Width > 90) {
                Result += Margin;
                Column = Indent;
            }
            Result += (Column > Indent ? " " : "") + Word;
            Column += (Column > Indent ? 1 : 0) + Width;
        }
    }
    return Result + "\n";
}

namespace {

// Set while a progress bar's line is open, so that an interrupt can end it.
volatile std::sig_atomic_t BarOpen = 0;

// Keeps to calls that POSIX allows in a signal handler, so no stdio. Raising the signal again
// under its default action lets the parent process see an interrupted run.
extern "C" void EndBarLine(int Signal) {
    if (BarOpen != 0) {
        const ssize_t Written = ::write(STDERR_FILENO, "\n", 1);
        static_cast<void>(Written); // nothing more to be done
    }
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

} // namespace

TProgressBar::TProgressBar()
    : Start(std::chrono::steady_clock::now()), Terminal(::isatty(STDERR_FILENO) == 1) {}

void TProgressBar::operator()(uint64_t Done, uint64_t Total) {
    const auto Elapsed = std::chrono::steady_clock::now() - Start;
    if (!Terminal || (Elapsed < std::chrono::seconds(1) && !Drawn)) {
        return;
    }
    if (!Drawn && std::signal(SIGINT, EndBarLine) == SIG_IGN) {
        std::signal(SIGINT, SIG_IGN); // a run that ignored interrupts goes on ignoring them
    }
    Drawn = true;
    // Set before the drawing, so that an interrupt in the middle of it still ends the line.
    BarOpen = 1;
    const uint64_t Width = 40;
    // Total must be above zero and Done at most Total, or the count of dots would wrap around. 30
    // of 120 gives 10 marks, 30 dots and 25%.
    const uint64_t Filled = Done * Width / Total;
    std::fprintf(stderr, "\r[%s%s] %3u%%", std::string(Filled, '#').c_str(),
                 std::string(Width - Filled, '.').c_str(),
                 static_cast<unsigned>(Done * 100 / Total));
    if (Done == Total) {
        std::fputc('\n', stderr);
        BarOpen = 0;
    }
    std::fflush(stderr);
}
