#pragma once

#include "odds/analysis.h"
#include "odds/exact.h"

#include <optional>
#include <variant>
#include <vector>

// The cards a hold keeps, whichever copy: two holds with equal keys are one hold.
std::vector<int32_t> HoldKey(const TDeal& Deal, uint32_t Mask);

// Takes the card types out of the pool; the first one it no longer holds stops it and is
// returned.
std::optional<int32_t> TakeOut(TPool& Pool, const std::vector<int32_t>& Types);

// Why the cards given cannot all come out of a fresh deck: a card named by Back more often
// than the dealt and the seen cards hold it, or one copy more of a card than the packs
// hold, found taking out the dealt cards or then the seen ones.
struct TDeckFault {
    enum class TKind { Back, Dealt, Seen };
    TKind Kind = TKind::Dealt;
    int32_t Type = 0;
};

// The rest of a fresh deck of Packs, the card types left to draw from: without the cards
// dealt since the last shuffle and without the seen ones. Back names the cards dealt before
// a reshuffle in the middle of the deal, each one of the dealt or the seen cards: they are
// in the deck again.
std::variant<TPool, TDeckFault> RestOfDeck(int32_t Packs, std::vector<int32_t> Dealt,
                                           std::vector<int32_t> Seen,
                                           const std::vector<int32_t>& Back);

// One hand of a table, the hold it plays and the return of that hold.
struct TRoundHand {
    TDeal Deal{};
    THold Hold;
    int32_t DrawnBefore = 0; // the cards the hands before it draw (PlanRound)
    // Another hold, only when it keeps other cards: in RoundHolds the one best against a fresh
    // deck, in PlanRound the one best for this hand alone; its return for this hand, and how
    // much less the hand (RoundHolds) or the whole table (PlanRound) returns with it.
    std::optional<THold> Other;
    TFraction OtherLess;
};

// Each hand's best hold drawing from Rest, the cards that no hand holds and none seen, with
// no reshuffle in the middle of the draw; the draws of the hands before it are unknown when
// the holds are chosen, so they change nothing. Rest must hold at least five cards.
std::vector<TRoundHand> RoundHolds(const std::vector<TDeal>& Deals, const TPool& Rest,
                                   int32_t Packs, const TCategoryLookup& Lookup,
                                   const TPayTable& Pays);

struct TRoundPlan {
    std::vector<TRoundHand> Hands;
    TFraction Total; // the expected return of all hands together
};

// The holds of all hands together that return the most when Left of the cards of Rest, any
// of them alike, are still in the deck before it is reshuffled; the hands draw in order.
// A hand's return depends on its own hold and on how many cards the hands before it draw, so
// the best holds come from a small dynamic programme over the hands with that count. Ties go
// to the lower mask of the first hand that differs. Left is at most the cards in Rest.
TRoundPlan PlanRound(const std::vector<TDeal>& Deals, const TPool& Rest, int32_t Packs,
                     int32_t Left, const TCategoryLookup& Lookup, const TPayTable& Pays);
// The same from each hand's holds as HoldsByCardsLeft gives them.
TRoundPlan PlanHolds(const std::vector<TDeal>& Deals, const std::vector<THoldsByLeft>& Holds,
                     int32_t Left);
