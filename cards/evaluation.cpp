/*
 * Names the poker category of five cards and finds what it pays. EvaluateHand copies the hand and
 * runs the checks from the highest category down, stopping at the first match. Most checks rest on
 * ValueWithCount, while the straight checks sort the copy and compare neighbours. The category
 * travels as text, so the strings the checks return must match HandNames exactly for LookupPayout
 * to find them.
 */
#include "cards/evaluation.h"

#include <utility>

const std::array<std::string_view, 9> HandNames = {
    "Pair",       "Two Pair",       "Three of a Kind", "Straight",   "Flush",
    "Full House", "Four of a Kind", "Straight Flush",  "Royal Flush"};

// Parallel to HandNames: the same index must mean the same category in both.
const std::array<int32_t, 9> Payouts = {1, 2, 3, 4, 6, 9, 25, 50, 800};

namespace {

const char* const Nothing = "Nothing";

// Exchange sort; equal values are never exchanged with each other.
void SortByValue(TFiveCards& Cards) {
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = i + 1; j < 5; ++j) {
            if (Cards[i].Value > Cards[j].Value) {
                std::swap(Cards[i], Cards[j]);
            }
        }
    }
}

} // namespace

int32_t ValueWithCount(const TFiveCards& Cards, int32_t N) {
    int32_t Result = 0;
    for (int32_t v = 1; v <= 14; ++v) {
        int32_t Count = 0;
        for (const TCard& Card : Cards) {
            if (Card.Value == v) {
                ++Count;
            }
        }
        if (Count == N) {
            // A later match overwrites an earlier one, so the highest value wins: 5 5 9 9 K with N
            // = 2 gives 9. The count must be exactly N, and 0 means no value has it.
            Result = v;
        }
    }
    return Result;
}

std::string CheckStraightFlush(TFiveCards& Cards) {
    SortByValue(Cards);
    for (size_t i = 1; i < 5; ++i) {
        if (Cards[i].Suit != Cards[i - 1].Suit || Cards[i].Value != Cards[i - 1].Value + 1) {
            return Nothing;
        }
    }
    // A sorted run of five that ends at 14 can only be ten to ace.
    return Cards[4].Value == 14 ? "Royal Flush" : "Straight Flush";
}

// Four or more: two packs can put five cards of one value in a hand.
std::string CheckFourOfAKind(const TFiveCards& Cards) {
    return ValueWithCount(Cards, 4) != 0 || ValueWithCount(Cards, 5) != 0 ? "Four of a Kind"
                                                                          : Nothing;
}

std::string CheckFullHouse(const TFiveCards& Cards) {
    return ValueWithCount(Cards, 3) != 0 && ValueWithCount(Cards, 2) != 0 ? "Full House" : Nothing;
}

std::string CheckFlush(const TFiveCards& Cards) {
    for (int32_t s = 0; s <= 3; ++s) {
        int32_t Count = 0;
        for (const TCard& Card : Cards) {
            if (Card.Suit == s) {
                ++Count;
            }
        }
        if (Count == 5) {
            return "Flush";
        }
    }
    return Nothing;
}

std::string CheckStraight(TFiveCards& Cards) {
    SortByValue(Cards);
    bool Consecutive = true;
    for (size_t i = 1; i < 5; ++i) {
        if (Cards[i].Value - Cards[i - 1].Value != 1) {
            Consecutive = false;
        }
    }
    // The ace is stored as 14 and sorts last, so A 2 3 4 5 arrives as 2 3 4 5 14 and fails the
    // consecutive test.
    const bool AceLow = Cards[0].Value == 2 && Cards[1].Value == 3 && Cards[2].Value == 4 &&
                        Cards[3].Value == 5 && Cards[4].Value == 14;
    return Consecutive || AceLow ? "Straight" : Nothing;
}

std::string CheckThreeOfAKind(const TFiveCards& Cards) {
    return ValueWithCount(Cards, 3) != 0 ? "Three of a Kind" : Nothing;
}

std::string CheckTwoPair(const TFiveCards& Cards) {
    const int32_t p = ValueWithCount(Cards, 2);
    if (p == 0) {
        return Nothing;
    }
    // Take the first pair out of the count by giving its cards values no count sees.
    TFiveCards Copy = Cards;
    for (size_t i = 0; i < 5; ++i) {
        if (Copy[i].Value == p) {
            // Each card gets its own value from 0 to -4, so they neither pair up nor meet the 1 to
            // 14 that is counted. In 5 5 9 9 K the nines go first, and the second count finds the
            // fives.
            Copy[i].Value = -static_cast<int32_t>(i);
        }
    }
    return ValueWithCount(Copy, 2) != 0 ? "Two Pair" : Nothing;
}

std::string CheckPair(const TFiveCards& Cards) {
    // Only jacks or better count: a pair of tens gives Nothing.
    return ValueWithCount(Cards, 2) >= 11 ? "Pair" : Nothing;
}

std::string EvaluateHand(const TFiveCards& Hand, TFiveCards& EvalCards) {
    EvalCards = Hand;
    std::string Category = CheckStraightFlush(EvalCards);
    if (Category == Nothing) {
        Category = CheckFourOfAKind(EvalCards);
    }
    // The order matters because patterns overlap: 9 9 9 K K would also pass as three of a kind.
    if (Category == Nothing) {
        Category = CheckFullHouse(EvalCards);
    }
    if (Category == Nothing) {
        Category = CheckFlush(EvalCards);
    }
    if (Category == Nothing) {
        Category = CheckStraight(EvalCards);
    }
    if (Category == Nothing) {
        Category = CheckThreeOfAKind(EvalCards);
    }
    if (Category == Nothing) {
        Category = CheckTwoPair(EvalCards);
    }
    if (Category == Nothing) {
        Category = CheckPair(EvalCards);
    }
    return Category;
}

std::optional<TPayout> LookupPayout(std::string_view Category, int32_t Bet) {
    if (Category == Nothing) {
        return std::nullopt;
    }
    for (size_t i = 0; i < HandNames.size(); ++i) {
        if (Category == HandNames[i]) {
            // A flush at a bet of 5 gives multiplier 6 and win 30.
            return TPayout{Payouts[i], Payouts[i] * Bet};
        }
    }
    return std::nullopt;
}
