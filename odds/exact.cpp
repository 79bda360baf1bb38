#include "exact.h"

#include <algorithm>

TBigUInt::TBigUInt(TUInt128 Value) {
    for (; Value != 0; Value >>= 32) {
        FLimbs.push_back(static_cast<uint32_t>(Value));
    }
}

void TBigUInt::Trim() {
    while (!FLimbs.empty() && FLimbs.back() == 0) {
        FLimbs.pop_back();
    }
}

size_t TBigUInt::BitCount() const {
    if (FLimbs.empty()) {
        return 0;
    }
    size_t Bits = 32 * (FLimbs.size() - 1);
    for (uint32_t Top = FLimbs.back(); Top != 0; Top >>= 1) {
        ++Bits;
    }
    return Bits;
}

TBigUInt operator+(const TBigUInt& A, const TBigUInt& B) {
    TBigUInt Sum;
    const size_t Size = std::max(A.FLimbs.size(), B.FLimbs.size());
    Sum.FLimbs.resize(Size + 1);
    uint64_t Carry = 0;
    for (size_t i = 0; i < Size; ++i) {
        Carry += i < A.FLimbs.size() ? A.FLimbs[i] : 0;
        Carry += i < B.FLimbs.size() ? B.FLimbs[i] : 0;
        Sum.FLimbs[i] = static_cast<uint32_t>(Carry);
        Carry >>= 32;
    }
    Sum.FLimbs[Size] = static_cast<uint32_t>(Carry);
    Sum.Trim();
    return Sum;
}

TBigUInt operator-(const TBigUInt& A, const TBigUInt& B) {
    TBigUInt Difference = A;
    int64_t Borrow = 0;
    for (size_t i = 0; i < Difference.FLimbs.size(); ++i) {
        int64_t Limb = int64_t{A.FLimbs[i]} - Borrow - (i < B.FLimbs.size() ? B.FLimbs[i] : 0);
        Borrow = Limb < 0 ? 1 : 0;
        Difference.FLimbs[i] = static_cast<uint32_t>(Limb + (Borrow << 32));
    }
    Difference.Trim();
    return Difference;
}

TBigUInt operator*(const TBigUInt& A, const TBigUInt& B) {
    TBigUInt Product;
    if (A.IsZero() || B.IsZero()) {
        return Product;
    }
    Product.FLimbs.assign(A.FLimbs.size() + B.FLimbs.size(), 0);
    for (size_t i = 0; i < A.FLimbs.size(); ++i) {
        uint64_t Carry = 0;
        for (size_t j = 0; j < B.FLimbs.size(); ++j) {
            // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
            Carry += uint64_t{A.FLimbs[i]} * B.FLimbs[j] + Product.FLimbs[i + j];
            Product.FLimbs[i + j] = static_cast<uint32_t>(Carry);
            Carry >>= 32;
        }
        Product.FLimbs[i + B.FLimbs.size()] = static_cast<uint32_t>(Carry);
    }
    Product.Trim();
    return Product;
}

bool operator<(const TBigUInt& A, const TBigUInt& B) {
    if (A.FLimbs.size() != B.FLimbs.size()) {
        return A.FLimbs.size() < B.FLimbs.size();
    }
    for (size_t i = A.FLimbs.size(); i-- > 0;) {
        if (A.FLimbs[i] != B.FLimbs[i]) {
            return A.FLimbs[i] < B.FLimbs[i];
        }
    }
    return false;
}

std::pair<TBigUInt, TBigUInt> TBigUInt::DivMod(const TBigUInt& A, const TBigUInt& B) {
    // Bit by bit: the numbers printed and compared here are a few hundred bits at most.
    TBigUInt Quotient;
    TBigUInt Rest;
    Quotient.FLimbs.assign(A.FLimbs.size(), 0);
    for (size_t i = A.BitCount(); i-- > 0;) {
        uint32_t Carry = (A.FLimbs[i / 32] >> (i % 32)) & 1;
        for (uint32_t& Limb : Rest.FLimbs) {
            const uint32_t Out = Limb >> 31;
            Limb = Limb << 1 | Carry;
            Carry = Out;
        }
        if (Carry != 0) {
            Rest.FLimbs.push_back(Carry);
        }
        if (Rest >= B) {
            Rest = Rest - B;
            Quotient.FLimbs[i / 32] |= 1u << (i % 32);
        }
    }
    Quotient.Trim();
    return {Quotient, Rest};
}

std::string TBigUInt::ToString() const {
    // Nine digits at a time, by short division from the top limb down.
    std::vector<uint32_t> Chunks;
    std::vector<uint32_t> Rest = FLimbs;
    while (!Rest.empty()) {
        uint64_t Remainder = 0;
        for (size_t i = Rest.size(); i-- > 0;) {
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
        Text += std::string(9 - Digits.size(), '0') + Digits;
    }
    return Text;
}

TBigUInt Gcd(TBigUInt A, TBigUInt B) {
    while (!B.IsZero()) {
        A = TBigUInt::DivMod(A, B).second;
        std::swap(A, B);
    }
    return A;
}
