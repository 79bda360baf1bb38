#pragma once

#include "cards/cards.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using TFiveCards = std::array<TCard, 5>;

extern const std::array<std::string_view, 9> HandNames;
extern const std::array<int32_t, 9> Payouts;

int32_t ValueWithCount(const TFiveCards& Cards, int32_t N);

// Each check names only its own pattern (or "Nothing"); EvaluateHand's order decides.
// The two straight checks sort the cards they are given.
std::string CheckStraightFlush(TFiveCards& Cards);
std::string CheckFourOfAKind(const TFiveCards& Cards);
std::string CheckFullHouse(const TFiveCards& Cards);
std::string CheckFlush(const TFiveCards& Cards);
std::string CheckStraight(TFiveCards& Cards);
std::string CheckThreeOfAKind(const TFiveCards& Cards);
std::string CheckTwoPair(const TFiveCards& Cards);
std::string CheckPair(const TFiveCards& Cards);

// Values a copy of Hand made in EvalCards, which ends sorted by value; Hand is untouched.
std::string EvaluateHand(const TFiveCards& Hand, TFiveCards& EvalCards);

struct TPayout {
    int32_t Multiplier;
    int32_t Win;
};

std::optional<TPayout> LookupPayout(std::string_view Category, int32_t Bet);
