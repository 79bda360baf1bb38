/*
 * Turns bets, balance and hands into refusals, new balances and payouts without keeping state.
 * PayHand only reports the win; adding it to the balance is left to the caller.
 */
#include "cards/rules.h"

TBetCheck CheckBets(const std::vector<std::optional<int32_t>>& Bets, int32_t Balance, bool Credit) {
    TBetCheck Check;
    Check.Balance = Balance;
    int32_t Total = 0;
    for (size_t h = 0; h < Bets.size(); ++h) {
        const std::optional<int32_t>& Bet = Bets[h];
        if (!Bet || *Bet < 0 || *Bet > 5) {
            Check.Message = Bet ? "Invalid bet(s)!" : "Missing bet(s)!";
            Check.Faulty = int32_t(h);
            return Check;
        }
        Total += *Bet;
    }
    Check.Total = Total;
    const int32_t After = Balance - Total;
    // Landing exactly on the limit is allowed: with Credit, a balance of -48 takes a total of 2
    // but not 3.
    if (Credit && After < CreditLimit) {
        Check.Message = "Sorry, you are going beyond your credit!";
    } else if (!Credit && After < 0) {
        Check.Message = "Sorry, you are not allowed to get credit!";
    } else {
        Check.Balance = After;
    }
    return Check;
}

THandPay PayHand(const TFiveCards& Hand, int32_t Bet, TFiveCards& EvalCards) {
    THandPay Result;
    Result.Category = EvaluateHand(Hand, EvalCards);
    if (const auto Pay = LookupPayout(Result.Category, Bet)) {
        Result.Line = "Wins " + std::to_string(Bet) + " x " + std::to_string(Pay->Multiplier);
        Result.Win = Pay->Win;
    }
    return Result;
}

bool GameOver(int32_t Balance, bool Credit) {
    // Equality is enough after CheckBets, which accepts no total that leaves less than this limit
    // for the same Credit.
    return Balance == (Credit ? CreditLimit : 0);
}
