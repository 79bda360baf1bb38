#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

__extension__ using TUInt128 = unsigned __int128;

// A whole number of any size: the table's sums of returns have common denominators that can
// outgrow 128 bits, and printing any fraction through it cannot overflow.
class TBigUInt {
public:
    TBigUInt() = default;
    TBigUInt(TUInt128 Value);

    friend TBigUInt operator+(const TBigUInt& A, const TBigUInt& B);
    // A - B for A >= B.
    friend TBigUInt operator-(const TBigUInt& A, const TBigUInt& B);
    friend TBigUInt operator*(const TBigUInt& A, const TBigUInt& B);
    friend bool operator==(const TBigUInt& A, const TBigUInt& B) = default;
    friend bool operator<(const TBigUInt& A, const TBigUInt& B);
    friend bool operator>(const TBigUInt& A, const TBigUInt& B) { return B < A; }
    friend bool operator>=(const TBigUInt& A, const TBigUInt& B) { return !(A < B); }

    // Quotient and remainder of A / B for B > 0.
    static std::pair<TBigUInt, TBigUInt> DivMod(const TBigUInt& A, const TBigUInt& B);
    bool IsZero() const { return Limbs.empty(); }
    std::string ToString() const;

private:
    void Trim();
    size_t BitCount() const;

    std::vector<uint32_t> Limbs; // least significant first, no zero limb on top
};

TBigUInt Gcd(TBigUInt A, TBigUInt B);

// A fraction of non-negative whole numbers, not reduced.
struct TFraction {
    TBigUInt Numerator;
    TBigUInt Denominator = 1;
};
