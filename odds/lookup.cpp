/*
 * Works out the category of every five-card hand in advance, so that a lookup is one read of a
 * table. The constructor goes through the ascending rank combinations, asks EvaluateHand about
 * each in mixed suits and in one suit, and stores the answers at RankIndex. Readers must sort the
 * ranks first, as Category does, or they land on another hand's entry.
 */
#include "odds/lookup.h"
#include "odds/parallel.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// C(n, k) for the rank index: n below 18, k up to 5.
constexpr auto SmallChoose = ChooseTable<int32_t, 18>();

} // namespace

std::string_view CategoryName(int32_t Category) {
    return Category == CatNothing ? "Nothing" : HandNames[static_cast<size_t>(Category - 1)];
}

TPayTable GamePays() {
    TPayTable Pays{};
    // Category 0 has no payout of its own and keeps its zero, so the payouts sit one place higher
    // here.
    for (size_t c = 1; c < CategoryCount; ++c) {
        Pays[c] = Payouts[c - 1];
    }
    return Pays;
}

int32_t CategoryOf(std::string_view Name) {
    for (int32_t c = 0; c < CategoryCount; ++c) {
        if (CategoryName(c) == Name) {
            return c;
        }
    }
    throw std::invalid_argument("no hand category '" + std::string(Name) + "'");
}

int32_t TCategoryLookup::RankTerm(int32_t Rank, size_t Position) {
    // Adding the position makes repeated ranks strictly ascending, so each combination gets its
    // own sum. Five twos give 0; five aces give 12 + 78 + 364 + 1365 + 4368 = 6187, the last
    // entry.
    return SmallChoose[static_cast<size_t>(Rank) + Position][Position + 1];
}

int32_t TCategoryLookup::RankIndex(const TRanks& Ranks) {
    int32_t Index = 0;
    for (size_t i = 0; i < 5; ++i) {
        Index += RankTerm(Ranks[i], i);
    }
    return Index;
}

TCategoryLookup::TCategoryLookup(TRules Rules) : TCategoryLookup(Rules, 1) {}

TCategoryLookup::TCategoryLookup(TRules Rules, int32_t Threads) {
    const int32_t StraightFlush = CategoryOf("Straight Flush");
    // An item for each three lowest ranks: the lowest come first, with the most cases, and
    // none has more than 91 of the 6,188.
    ParallelFor(13 * 13 * 13, Threads, [&](size_t, size_t Item) {
        // Item read as three digits to base 13: 200 = 169 + 2 * 13 + 5 gives 1, 2, 5. Items out of
        // ascending order are dropped, so no two threads write the same entry.
        TRanks Ranks{static_cast<int32_t>(Item / 169), static_cast<int32_t>(Item / 13 % 13),
                     static_cast<int32_t>(Item % 13)};
        if (Ranks[1] < Ranks[0] || Ranks[2] < Ranks[1]) {
            return;
        }
        TFiveCards Hand{};
        TFiveCards EvalCards{};
        for (Ranks[3] = Ranks[2]; Ranks[3] < 13; ++Ranks[3]) {
            for (Ranks[4] = Ranks[3]; Ranks[4] < 13; ++Ranks[4]) {
                const auto Index = static_cast<size_t>(RankIndex(Ranks));
                for (size_t f = 0; f < 2; ++f) {
                    // Suited, or the first card of another suit than the rest.
                    for (size_t i = 0; i < 5; ++i) {
                        Hand[i] = TCard{f == 0 && i == 0 ? 1 : 0, Ranks[i] + 2};
                    }
                    int32_t Category = CategoryOf(EvaluateHand(Hand, EvalCards));
                    const bool Wheel = Ranks == TRanks{0, 1, 2, 3, 12};
                    if (Rules == TRules::Standard && f == 1 && Wheel) {
                        Category = StraightFlush;
                    }
                    Table[f][Index] = static_cast<uint8_t>(Category);
                }
            }
        }
    });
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
