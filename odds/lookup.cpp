#include "lookup.h"

#include <algorithm>

namespace {

// C(n, k) for the rank index: n below 18, k up to 5.
constexpr auto SmallChoose = ChooseTable<int32_t, 18>();

// The chain of EvaluateHand, on rank counts: the first pattern found decides.
int32_t Classify(const TRanks& Ranks, bool Flush, TRules Rules) {
    std::array<int32_t, 13> Count{};
    for (const int32_t r : Ranks) {
        ++Count[static_cast<size_t>(r)];
    }
    const auto Has = [&](int32_t N) {
        return std::find(Count.begin(), Count.end(), N) != Count.end();
    };
    bool Distinct = true;
    for (size_t i = 1; i < 5; ++i) {
        Distinct = Distinct && Ranks[i] != Ranks[i - 1];
    }
    const bool Run = Distinct && Ranks[4] - Ranks[0] == 4;
    const bool Wheel = Distinct && Ranks[3] == 3 && Ranks[4] == 12;
    if (Flush && (Run || (Wheel && Rules == TRules::Standard))) {
        return Ranks[4] == 12 && Run ? CatRoyalFlush : CatStraightFlush;
    }
    if (Has(4)) {
        return CatFourOfAKind;
    }
    if (Has(3) && Has(2)) {
        return CatFullHouse;
    }
    if (Flush) {
        return CatFlush;
    }
    if (Run || Wheel) {
        return CatStraight;
    }
    if (Has(3)) {
        return CatThreeOfAKind;
    }
    const auto Pairs = std::count(Count.begin(), Count.end(), 2);
    if (Pairs >= 2) {
        return CatTwoPair;
    }
    // Only the highest exactly-paired value counts, and it must be a jack or better.
    for (int32_t r = 12; r >= 0; --r) {
        if (Count[static_cast<size_t>(r)] == 2) {
            return r >= 9 ? CatPair : CatNothing;
        }
    }
    return CatNothing;
}

} // namespace

std::string_view CategoryName(int32_t Category) {
    return Category == CatNothing ? "Nothing" : HandNames[static_cast<size_t>(Category - 1)];
}

int32_t CategoryPay(int32_t Category) {
    return Category == CatNothing ? 0 : Payouts[static_cast<size_t>(Category - 1)];
}

int32_t TCategoryLookup::RankIndex(const TRanks& Ranks) {
    int32_t Index = 0;
    for (size_t i = 0; i < 5; ++i) {
        Index += SmallChoose[static_cast<size_t>(Ranks[i]) + i][i + 1];
    }
    return Index;
}

TCategoryLookup::TCategoryLookup(TRules Rules) {
    TRanks Ranks{};
    for (Ranks[0] = 0; Ranks[0] < 13; ++Ranks[0]) {
        for (Ranks[1] = Ranks[0]; Ranks[1] < 13; ++Ranks[1]) {
            for (Ranks[2] = Ranks[1]; Ranks[2] < 13; ++Ranks[2]) {
                for (Ranks[3] = Ranks[2]; Ranks[3] < 13; ++Ranks[3]) {
                    for (Ranks[4] = Ranks[3]; Ranks[4] < 13; ++Ranks[4]) {
                        const auto Index = static_cast<size_t>(RankIndex(Ranks));
                        for (size_t f = 0; f < 2; ++f) {
                            Table[f][Index] = static_cast<uint8_t>(Classify(Ranks, f == 1, Rules));
                        }
                    }
                }
            }
        }
    }
}

int32_t TCategoryLookup::Category(const TFiveCards& Cards) const {
    TRanks Ranks{};
    bool Flush = true;
    for (size_t i = 0; i < 5; ++i) {
        Ranks[i] = Cards[i].Value - 2;
        Flush = Flush && Cards[i].Suit == Cards[0].Suit;
    }
    std::sort(Ranks.begin(), Ranks.end());
    return BySortedRanks(Ranks, Flush);
}
