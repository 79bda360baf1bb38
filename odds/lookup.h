#pragma once

#include "evaluation.h"

#include <array>
#include <cstdint>
#include <string_view>

// Binomial coefficients C(n, k) for n below N and k up to 5, for combinatorial indexes.
template <typename T, size_t N> constexpr std::array<std::array<T, 6>, N> ChooseTable() {
    std::array<std::array<T, 6>, N> C{};
    for (size_t n = 0; n < N; ++n) {
        C[n][0] = 1;
        for (size_t k = 1; k < 6 && k <= n; ++k) {
            C[n][k] = C[n - 1][k - 1] + (k < n ? C[n - 1][k] : 0);
        }
    }
    return C;
}

// Final categories: "Nothing", then the entries of HandNames in their order.
enum : int32_t {
    CatNothing,
    CatPair,
    CatTwoPair,
    CatThreeOfAKind,
    CatStraight,
    CatFlush,
    CatFullHouse,
    CatFourOfAKind,
    CatStraightFlush,
    CatRoyalFlush,
    CategoryCount
};

// Game: exactly as EvaluateHand decides. Standard: the suited ace-to-five is a straight flush.
enum class TRules { Game, Standard };

std::string_view CategoryName(int32_t Category);
int32_t CategoryPay(int32_t Category);

// A card as one number 0..51: rank (value - 2) times 4 plus suit, so sorting by it sorts by value.
constexpr int32_t CardType(const TCard& Card) {
    return (Card.Value - 2) * 4 + Card.Suit;
}
constexpr TCard TypeCard(int32_t Type) {
    return TCard{Type % 4, Type / 4 + 2};
}

using TRanks = std::array<int32_t, 5>;

// Category by sorted ranks (0 for a two, 12 for an ace) and whether all five share a suit:
// that is all EvaluateHand looks at, so one small table holds every answer.
class TCategoryLookup {
public:
    explicit TCategoryLookup(TRules Rules);

    int32_t BySortedRanks(const TRanks& Ranks, bool Flush) const {
        return Table[Flush ? 1 : 0][RankIndex(Ranks)];
    }
    int32_t Category(const TFiveCards& Cards) const;

    // Position of five ascending ranks among the C(17, 5) multisets of ranks.
    static int32_t RankIndex(const TRanks& Ranks);

private:
    static constexpr int32_t RankMultisets = 6188;
    std::array<std::array<uint8_t, RankMultisets>, 2> Table{};
};
