#pragma once

#include "cards/evaluation.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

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

// Final categories: "Nothing" is 0, then the game's HandNames in their order, so that a
// category's name and pay are the game's own.
constexpr int32_t CatNothing = 0;
constexpr int32_t CategoryCount = static_cast<int32_t>(std::tuple_size_v<decltype(HandNames)>) + 1;

// Game: exactly as EvaluateHand decides. Standard: the suited ace-to-five is a straight flush.
enum class TRules { Game, Standard };

std::string_view CategoryName(int32_t Category);

// What each category pays per unit bet, a win including the stake, by category.
using TPayTable = std::array<int64_t, CategoryCount>;
// The game's own pays; "Nothing" pays 0.
TPayTable GamePays();
// The most a category may pay in a table the user gives: the whole game's weighted sums of
// pays (below 2^53 draws in all, times this) then stay far inside 128 bits.
constexpr int64_t MostPay = 1000000;
// The category of a name EvaluateHand gives; throws std::invalid_argument on any other.
int32_t CategoryOf(std::string_view Name);

// A card as one number 0..51: rank (value - 2) times 4 plus suit, so sorting by it sorts by value.
constexpr int32_t CardType(const TCard& Card) {
    return (Card.Value - 2) * 4 + Card.Suit;
}
constexpr TCard TypeCard(int32_t Type) {
    return TCard{Type % 4, Type / 4 + 2};
}

using TRanks = std::array<int32_t, 5>;

// Category by sorted ranks (0 for a two, 12 for an ace) and whether all five share a suit:
// that is all EvaluateHand looks at, so one small table, filled by asking it, holds every
// answer.
class TCategoryLookup {
public:
    explicit TCategoryLookup(TRules Rules);
    // The same table, its cases shared out among Threads threads.
    TCategoryLookup(TRules Rules, int32_t Threads);

    int32_t BySortedRanks(const TRanks& Ranks, bool Flush) const {
        return Table[Flush ? 1 : 0][static_cast<size_t>(RankIndex(Ranks))];
    }
    int32_t Category(const TFiveCards& Cards) const;

    // Position of five ascending ranks among the C(17, 5) multisets of ranks.
    static int32_t RankIndex(const TRanks& Ranks);
    // Its term for the rank at Position; RankIndex is the sum over the five positions.
    static int32_t RankTerm(int32_t Rank, size_t Position);

private:
    static constexpr int32_t RankMultisets = 6188;
    std::array<std::array<uint8_t, RankMultisets>, 2> Table{};
};
