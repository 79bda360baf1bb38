#pragma once

#include "odds/analysis.h"
#include "odds/cardreading.h"
#include "odds/exact.h"
#include "odds/strategy.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The ways of choosing holds that rounds are played by.
enum class TPlay {
    Fresh, // each hand's best hold for a fresh deck, as game plays
    Card,  // the strategy card
    Seen,  // each hand's best hold with the other hands of the round seen, as table advises
    Count, // every card since the last shuffle known, and how many are left: the holds of
           // the round chosen together, as table --left advises
};

struct TRoundsSetting {
    int32_t Packs = 1;
    TRules Rules = TRules::Game;
    TPayTable Pays = GamePays();
    TPlay Play = TPlay::Fresh;
    std::vector<TLine> Card; // the card's lines, for TPlay::Card
    int32_t Threads = 1;
};

// The exact figures the computed return is made of, each over every deal, per unit bet.
struct TRoundParts {
    // A hand dealt with no reshuffle, r cards left in the deck before the one in its draw;
    // at 5 none comes.
    std::array<TFraction, 6> Left;
    // A hand whose first k cards were dealt before a reshuffle in the deal, so that they are
    // in the deck again; none comes in its draw. At 0 the hand was dealt after it, at 5 before.
    std::array<TFraction, 6> Back;
    // How often a hand dealt with no reshuffle draws 0 to 5 cards.
    std::array<TFraction, 6> Draws;
    // How often a hand with k cards back draws none.
    std::array<TFraction, 6> BackStands;
};

// A row worked out from the parts: exact, given the assumptions the parts are combined under.
struct TComputedRow {
    int32_t Hands = 0;
    TFraction Return;
    TFraction InDeal; // rounds with the reshuffle in the deal
    TFraction InDraw; // and in the draw
    TFraction Own;    // hands that draw from a deck holding some of their own cards
};

struct TSimulatedRow {
    int32_t Hands = 0;
    int64_t Rounds = 0;
    int64_t Games = 0;  // each from a new game, with a generator of its own
    int64_t Warmup = 0; // the rounds each game plays before those counted
    double Return = 0;
    double HalfWidth = 0; // of the 95% interval; 0 with a single game
    int64_t InDeal = 0;
    int64_t InDraw = 0;
    int64_t Own = 0;
};

// Rounds as the game deals them: its own deck and shuffle, every round from where the last
// one stopped, the whole pack reshuffled, the table's cards too, when the deck runs out.
class TRounds {
public:
    explicit TRounds(TRoundsSetting Setting);
    ~TRounds();

    // For TPlay::Fresh and TPlay::Card only: their holds depend on the hand alone.
    TRoundParts Parts(const TProgress& Progress) const;
    // The rounds' start in the deck is taken as equally likely anywhere, and the numbers of
    // cards the hands draw as independent of each other and of the hand drawing after them.
    static TComputedRow Row(const TRoundParts& Parts, int32_t Hands, int32_t Packs);

    // For each row, its rounds of its number of hands, in the games a seed gives: a fixed
    // number of rounds each, so the same whatever the threads. Progress is called on the
    // calling thread only.
    struct TRequest {
        int32_t Hands = 1;
        int64_t Rounds = 1;
    };
    std::vector<TSimulatedRow> Simulate(const std::vector<TRequest>& Rows, uint32_t Seed,
                                        const TProgress& Progress) const;
    static constexpr int64_t GameRounds = 1000;

    // A dealt round, each deal ascending: the hold each hand keeps by Play and, with Score,
    // its exact expected return given every card seen since the last shuffle: Unseen holds
    // the cards not drawn since, Left of them before the reshuffle.
    struct TScoredHand {
        uint32_t Mask = 0;
        double Return = 0;
    };
    std::vector<TScoredHand> PlayRound(TPlay Play, const std::vector<TDeal>& Deals,
                                       const TPool& Unseen, int32_t Left, bool Score) const;

    // The hold a hand of fresh or card play keeps, by mask over the ascending deal, which may
    // hold a card more often than the packs (after a reshuffle in the deal).
    uint32_t Hold(const TDeal& Sorted) const;

private:
    uint32_t HoldBy(TPlay Play, const TDeal& Sorted) const;

    struct TState;
    TRoundsSetting Setting;
    std::unique_ptr<TState> State;
};
