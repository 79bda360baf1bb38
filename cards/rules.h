#pragma once

#include "cards/evaluation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the rules make of the numbers a round's boxes hold. The window reads them from its
// boxes at each step and writes back what these give; nothing is kept here between steps.

// The lowest balance the bets may leave when negative balance is allowed; otherwise 0.
constexpr int32_t CreditLimit = -50;

struct TBetCheck {
    std::string Message;          // why the bets are refused; empty when they are accepted
    int32_t Faulty = 0;           // the hand whose bet box takes the focus after a refusal
    std::optional<int32_t> Total; // once every bet is valid, also when the balance refuses it
    int32_t Balance = 0;          // as it was, less the total once the bets are accepted
};

// Bets: one for each hand in play, none for an empty box. Each must be 0 to 5; of several
// faulty hands the lowest-numbered is told. Then the total may not take Balance below 0, or
// below CreditLimit with Credit.
TBetCheck CheckBets(const std::vector<std::optional<int32_t>>& Bets, int32_t Balance, bool Credit);

struct THandPay {
    std::string Category; // one of HandNames, or "Nothing"
    std::string Line;     // "Wins 3 x 9", the bet and the multiplier; empty for "Nothing"
    int32_t Win = 0;      // the bet times the multiplier, the bet itself included
};

// Hand valued with EvaluateHand, through EvalCards as it leaves it, and paid on Bet.
THandPay PayHand(const TFiveCards& Hand, int32_t Bet, TFiveCards& EvalCards);

// The money has run out: the balance is exactly at its lowest, 0 or CreditLimit with Credit.
bool GameOver(int32_t Balance, bool Credit);
