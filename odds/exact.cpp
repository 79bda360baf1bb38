/*
 * Arithmetic on whole numbers held as 32-bit limbs, with an empty vector for zero. Addition,
 * subtraction and multiplication work in 64 bits, keep the low half as a limb and pass the rest on
 * as carry or borrow. Results are trimmed of zero limbs on top, because comparison, IsZero and
 * BitCount trust the number of limbs. Division builds on comparison and subtraction, and Gcd on
 * division.
 */
#include "odds/exact.h"

#include <algorithm>

TBigUInt::TBigUInt(TUInt128 Value) {
    for (; Value != 0; Value >>= 32) {
        Limbs.push_back(static_cast<uint32_t>(Value));
    }
}

void TBigUInt::Trim() {
    while (!Limbs.empty() && Limbs.back() == 0) {
        Limbs.pop_back();
    }
}

size_t TBigUInt::BitCount() const {
    if (Limbs.empty()) {
        return 0;
    }
    size_t Bits = 32 * (Limbs.size() - 1);
    for (uint32_t Top = Limbs.back(); Top != 0; Top >>= 1) {
        ++Bits;
    }
    return Bits;
}

TBigUInt operator+(const TBigUInt& A, const TBigUInt& B) {
    TBigUInt Sum;
    const size_t Size = std::max(A.Limbs.size(), B.Limbs.size());
    // One limb more than the longer operand, for the last carry: 0xffffffff + 1 gives the limbs 0
    // and 1.
    Sum.Limbs.resize(Size + 1);
    uint64_t Carry = 0;
    for (size_t i = 0; i < Size; ++i) {
        Carry += i < A.Limbs.size() ? A.Limbs[i] : 0;
        Carry += i < B.Limbs.size() ? B.Limbs[i] : 0;
        Sum.Limbs[i] = static_cast<uint32_t>(Carry);
        Carry >>= 32;
    }
    Sum.Limbs[Size] = static_cast<uint32_t>(Carry);
    Sum.Trim();
    return Sum;
}

TBigUInt operator-(const TBigUInt& A, const TBigUInt& B) {
    TBigUInt Difference = A;
    int64_t Borrow = 0;
    for (size_t i = 0; i < Difference.Limbs.size(); ++i) {
        // A negative limb gets 2^32 added and takes one from the next. For 2^32 - 1 the low limb
        // is 0 - 1, stored as 0xffffffff, and the upper 1 - 1 = 0, which Trim drops.
        int64_t Limb = int64_t{A.Limbs[i]} - Borrow - (i < B.Limbs.size() ? B.Limbs[i] : 0);
        Borrow = Limb < 0 ? 1 : 0;
        Difference.Limbs[i] = static_cast<uint32_t>(Limb + (Borrow << 32));
    }
    Difference.Trim();
    return Difference;
}

TBigUInt operator*(const TBigUInt& A, const TBigUInt& B) {
    TBigUInt Product;
    if (A.IsZero() || B.IsZero()) {
        return Product;
    }
    Product.Limbs.assign(A.Limbs.size() + B.Limbs.size(), 0);
    for (size_t i = 0; i < A.Limbs.size(); ++i) {
        uint64_t Carry = 0;
        for (size_t j = 0; j < B.Limbs.size(); ++j) {
            // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
            Carry += uint64_t{A.Limbs[i]} * B.Limbs[j] + Product.Limbs[i + j];
            Product.Limbs[i + j] = static_cast<uint32_t>(Carry);
            Carry >>= 32;
        }
        // Row i is the first to reach this limb, so the carry is stored, not added.
        Product.Limbs[i + B.Limbs.size()] = static_cast<uint32_t>(Carry);
    }
    Product.Trim();
    return Product;
}

bool operator<(const TBigUInt& A, const TBigUInt& B) {
    if (A.Limbs.size() != B.Limbs.size()) {
        return A.Limbs.size() < B.Limbs.size();
    }
    for (size_t i = A.Limbs.size(); i-- > 0;) {
        if (A.Limbs[i] != B.Limbs[i]) {
            return A.Limbs[i] < B.Limbs[i];
        }
    }
    return false;
}

std::pair<TBigUInt, TBigUInt> TBigUInt::DivMod(const TBigUInt& A, const TBigUInt& B) {
    // Bit by bit: the numbers printed and compared here are a few hundred bits at most.
    TBigUInt Quotient;
    TBigUInt Rest;
    Quotient.Limbs.assign(A.Limbs.size(), 0);
    for (size_t i = A.BitCount(); i-- > 0;) {
        // A's bits enter Rest from the top down. For 7 / 2 Rest becomes 1, then 3 less 2, then 3
        // less 2 again: quotient 3, remainder 1.
        uint32_t Carry = (A.Limbs[i / 32] >> (i % 32)) & 1;
        for (uint32_t& Limb : Rest.Limbs) {
            const uint32_t Out = Limb >> 31;
            Limb = Limb << 1 | Carry;
            Carry = Out;
        }
        // An empty Rest gets its first limb here; a zero bit adds none, so Rest stays trimmed.
        if (Carry != 0) {
            Rest.Limbs.push_back(Carry);
        }
        if (Rest >= B) {
            Rest = Rest - B;
            Quotient.Limbs[i / 32] |= 1u << (i % 32);
        }
    }
    Quotient.Trim();
    return {Quotient, Rest};
}

std::string TBigUInt::ToString() const {
    // Nine digits at a time, by short division from the top limb down.
    std::vector<uint32_t> Chunks;
    std::vector<uint32_t> Rest = Limbs;
    while (!Rest.empty()) {
        uint64_t Remainder = 0;
        for (size_t i = Rest.size(); i-- > 0;) {
            // Remainder is below 10^9, so the quotient fits in 32 bits.
            const uint64_t Current = Remainder << 32 | Rest[i];
            Rest[i] = static_cast<uint32_t>(Current / 1000000000);
            Remainder = Current % 1000000000;
        }
        Chunks.push_back(static_cast<uint32_t>(Remainder));
        while (!Rest.empty() && Rest.back() == 0) {
            Rest.pop_back();
        }
    }
    if (Chunks.empty()) {
        return "0";
    }
    std::string Text = std::to_string(Chunks.back());
    for (size_t i = Chunks.size() - 1; i-- > 0;) {
        const std::string Digits = std::to_string(Chunks[i]);
        // Lower chunks keep their leading zeros: 1000000005 is the chunks 5 and 1.
        Text += std::string(9 - Digits.size(), '0') + Digits;
    }
    return Text;
}

TBigUInt Gcd(TBigUInt A, TBigUInt B) {
    while (!B.IsZero()) {
        // The remainder becomes the next divisor: 12, 18, then 18, 12, then 12, 6, then 6, 0.
        A = TBigUInt::DivMod(A, B).second;
        std::swap(A, B);
    }
    return A;
}
