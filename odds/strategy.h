#pragma once

#include "odds/analysis.h"
#include "odds/kinds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The line of a card that a deal picks: the first whose kind, or a wider one, one of its holds
// has; of several such holds, the lowest mask. The card must hold "discard everything".
struct TCardPick {
    size_t Line = 0;
    uint32_t Mask = 0;
};
TCardPick PickByCard(const std::vector<TKind>& Card, const TDeal& Deal,
                     const TKindContext& Context);

struct TCardLine {
    TKind Kind;
    TUInt128 Deals = 0;    // physical deals that pick it
    TUInt128 Returned = 0; // what they return, each over the game's scale
};

struct TStrategyCard {
    std::vector<TCardLine> Lines;
    TUInt128 Deals = 0; // every physical deal
    int64_t Scale = 0;  // as in TGameResult
    TUInt128 Returned = 0;
    TUInt128 Optimal = 0; // each deal played by its best hold, as the game does
};

// The exact per-deal hold returns that cards are made from and played against: one entry
// per kind of hold each class of deals offers. Built on Threads threads.
class TStrategyData {
public:
    TStrategyData(const TGameOdds& Odds, int32_t Packs, const TPayTable& Pays,
                  const TKindContext& Context, int32_t Threads);

    // Every deal played by the card.
    TStrategyCard Play(const std::vector<TKind>& Card) const;
    // The card of at most MaxLines lines (none: as many as help) that returns the most that
    // the search finds (cardsearch.cpp); a card of more lines never returns less. The last
    // line, to discard everything, is not counted, as a printed card does not count it.
    TStrategyCard Make(std::optional<int32_t> MaxLines, const TProgress& Progress) const;

private:
    friend class TCardSearch;

    TStrategyCard PlayOrder(const std::vector<int32_t>& Order) const;

    int32_t Threads = 1;
    int64_t Scale = 0;
    TUInt128 Deals = 0;
    TUInt128 Optimal = 0;
    std::vector<TKind> Kinds;    // by dense index
    int32_t Discard = 0;         // dense index of "discard everything"
    std::vector<int64_t> Weight; // by class
    std::vector<uint32_t> Start; // entries of class c: Start[c] to Start[c + 1]
    std::vector<int32_t> KindOf; // by entry, dense
    std::vector<int64_t> Value;  // by entry: the pay sum over the scale, lowest mask of the kind
    std::vector<int64_t> Best;   // by class, over the scale
};
