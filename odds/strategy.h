#pragma once

#include "odds/analysis.h"
#include "odds/cardreading.h"
#include "odds/kinds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TCardLine : TLine {
    TUInt128 Deals = 0;    // physical deals that pick it
    TUInt128 Returned = 0; // what they return, each over the game's scale
};

struct TStrategyCard {
    std::vector<TCardLine> Lines;
    TUInt128 Deals = 0; // every physical deal
    int64_t Scale = 0;  // as in TGameResult
    TUInt128 Returned = 0;
    TUInt128 Optimal = 0; // each deal played by its best hold, as the game does
    // Whether some deal the card plays has holds of its line with the same ranks that return
    // differently, so that the rule for those (see THoldOrder::Suit) changes the card's return.
    bool SuitsDecide = false;
};

// What the card's lines say, without their figures.
std::vector<TLine> LinesOf(const TStrategyCard& Card);

// What a strategy card is made for; the threads change nothing in it.
struct TCardSettings {
    int32_t Packs = 1;
    TRules Rules = TRules::Game;
    TPayTable Pays = GamePays();
    std::optional<int32_t> Lines; // none: as many as help
};

// The exact per-deal hold returns that cards are made from and played against: for each
// class of deals, one entry per kind of hold it offers, with the returns of the holds that
// each tie rule keeps. Built on Threads threads.
class TStrategyData {
public:
    TStrategyData(const TGameOdds& Odds, int32_t Packs, const TPayTable& Pays,
                  const TKindContext& Context, int32_t Threads);

    // Every deal played by the card.
    TStrategyCard Play(const std::vector<TLine>& Card) const;
    // The card of at most MaxLines lines (none: as many as help) that returns the most that
    // the search finds (cardsearch.cpp); a card of more lines never returns less. The last
    // line, to discard everything, is not counted, as a printed card does not count it. A
    // dealt royal flush, straight flush and four of a kind are kept wherever that is the
    // deal's best hold. Each line takes the tie rule that returns more, the card's own where
    // both return the same; the Return column falls wherever the order of the lines is free.
    TStrategyCard Make(std::optional<int32_t> MaxLines, const TProgress& Progress) const;
    // The cards of each count of lines, from one search.
    std::vector<TStrategyCard> MakeCards(const std::vector<std::optional<int32_t>>& MaxLines,
                                         const TProgress& Progress) const;

private:
    friend class TCardSearch;

    struct TPlayed {
        TStrategyCard Card;
        std::vector<TUInt128> Other; // by line: what its deals return by the other tie rule
    };
    // Order: dense indexes of kinds, each line by its tie rule.
    TPlayed PlayOrder(const std::vector<int32_t>& Order, const std::vector<TTie>& Rules) const;
    // The lines in the order that reads down: lines that some deal offers together keep their
    // order, and of the others the one of the higher return comes first.
    std::vector<int32_t> ReadingDown(const std::vector<int32_t>& Order,
                                     const std::vector<TTie>& Rules) const;
    // The search's card, which the lowest rule plays, as printed: the better rule on each
    // line, read down.
    TStrategyCard Finish(std::vector<int32_t> Order) const;

    int32_t Threads = 1;
    int64_t Scale = 0;
    TUInt128 Deals = 0;
    TUInt128 Optimal = 0;
    std::vector<TKind> Kinds;    // by dense index, in the order of their codes
    int32_t Discard = 0;         // dense index of "discard everything"
    std::vector<int64_t> Weight; // by class
    std::vector<uint32_t> Start; // entries of class c: Start[c] to Start[c + 1]
    std::vector<int32_t> KindOf; // by entry, dense
    // By entry and tie rule: the pay sum over the scale of the hold the rule keeps, and
    // whether holds of the same ranks as that one return differently.
    std::array<std::vector<int64_t>, 2> Value;
    std::array<std::vector<bool>, 2> SuitTie;
    std::vector<int64_t> Best; // by class, over the scale
    // By class: a royal flush, straight flush or four of a kind whose best hold keeps it.
    std::vector<bool> MustKeep;
};

// The card for the settings, made on Threads threads (see TStrategyData::Make).
TStrategyCard MakeCard(const TCardSettings& Settings, int32_t Threads, const TProgress& Progress);
