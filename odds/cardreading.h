#pragma once

#include "odds/analysis.h"
#include "odds/kinds.h"

#include <cstdint>
#include <string>
#include <vector>

// Which hold a line keeps where a deal offers several of its kind, by their ranks read from
// the highest card down: the lowest (the one whose highest card is lowest, then the next
// card, a hold that runs out first being the lower) or the highest.
enum class TTie : uint8_t { Lowest, Highest };

// What a line of a card says.
struct TLine {
    TKind Kind;
    TTie Tie = TTie::Lowest;

    friend bool operator==(const TLine& A, const TLine& B) {
        return A.Kind == B.Kind && A.Tie == B.Tie;
    }
};

// Where a hold stands among the holds of its deal for the tie rules, whatever the order in
// which the deal is given.
struct THoldOrder {
    uint32_t Ranks = 0; // the held ranks from the highest down, a hold of fewer cards lower
    // Held cards all of one suit: the deal's cards of that suit, then the ranks of those not
    // held from the highest down; the lower goes first on equal ranks. 0 for others, whose
    // suits change nothing.
    uint32_t Suit = 0;
    uint32_t Cards = 0; // the held cards themselves, which only say which of equal holds is shown
};
THoldOrder HoldOrder(const TDeal& Deal, uint32_t Mask);
// Whether the tie rule keeps A rather than B.
bool KeptBefore(const THoldOrder& A, const THoldOrder& B, TTie Tie);

// The line of a card that a deal picks: the first whose kind, or a wider one, one of its holds
// has; of several such holds, the one its tie rule keeps. The card must hold "discard
// everything".
struct TCardPick {
    size_t Line = 0;
    uint32_t Mask = 0;
};
TCardPick PickByCard(const std::vector<TLine>& Card, const TDeal& Deal,
                     const TKindContext& Context);

// The card's own tie rule: that of most of its lines, the lowest on equal counts; a line
// whose rule is another says so.
TTie CardTie(const std::vector<TLine>& Card);
// A line's words, with its tie rule where it is not the card's.
std::string LineWords(const TLine& Line, TTie CardTie, const TKindContext& Context);
// The heading of a printed card: how to read it, wrapped to 78 columns. SuitsDecide: with
// the rule for holds of the same ranks.
std::string CardHeading(const std::string& Title, TTie CardTie, bool SuitsDecide);
