#pragma once

#include "odds/lookup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the words of a kind of hold depend on besides the cards.
struct TKindContext {
    TRules Rules;
    TCategoryLookup Lookup; // for the hands kept whole
    // Ranks (0 for a two) whose pair pays under the pay table in use.
    std::array<bool, 13> High{};
    bool AnyHigh = false;
};
TKindContext KindContext(TRules Rules, const TPayTable& Pays);

enum class TFamily : uint8_t {
    Discard,
    Made,  // the held cards make a paying hand by themselves
    Group, // cards of a repeated rank
    Royal, // suited, all ten to ace
    StraightFlush,
    Flush,    // suited, no straight flush to be had
    Straight, // unsuited
    HighSet,  // unsuited, all high, two or three cards
    Single,
    Unsuited, // unsuited, no straight to be had
};

// Whether cards of one suit can make a straight too.
enum class TStraightToo : uint8_t { No, Yes, Either };

// A kind of hold as a player names it ("high pair", "4 to a flush, 1 high card"): the held
// cards decide it, not the cards thrown away. A line of a card is a kind; a wide line ("4 to
// a flush") leaves some fields open. Each family uses only the fields its comment names.
struct TKind {
    TFamily Family = TFamily::Discard;
    // Made: the categories of the line, one for a hand kept whole, several for a wide line.
    uint32_t Categories = 0;
    // The distinct-rank families: the cards held.
    int32_t Count = 0;
    // StraightFlush, Straight, and Flush that is also to a straight: the ranks missing between
    // the ends, one more for each way to fill them that the end of the ranks takes away;
    // none: any.
    std::optional<int32_t> Gaps;
    // Every family but Made: the high cards held once; none: any, or not told apart.
    std::optional<int32_t> Highs;
    // Royal (two cards), HighSet, Single: the ranks named, bit 0 a two; 0: none named.
    uint32_t Ranks = 0;
    // Royal, two cards: a wide line without the ace.
    bool NoAce = false;
    // Flush.
    TStraightToo Straight = TStraightToo::No;
    // Group: the sizes of the rank groups, largest first; the high pairs where one pair is all
    // the group there is; whether all are of one suit, which with two packs a pair can be.
    std::array<int32_t, 4> Sizes{};
    int32_t HighPairs = 0;
    bool Suited = false;

    // The one place a kind becomes a number: equal for equal kinds, and the order in which
    // the card's search takes them.
    uint32_t Code() const;
    // The kind whose code that is; none for a number that is no kind's code.
    static std::optional<TKind> FromCode(uint32_t Code);

    friend bool operator==(const TKind& A, const TKind& B) { return A.Code() == B.Code(); }
    friend bool operator<(const TKind& A, const TKind& B) { return A.Code() < B.Code(); }
};

TKind HoldKind(const std::vector<int32_t>& Held, const TKindContext& Context);
std::string KindWords(const TKind& Kind, const TKindContext& Context);
// The wider lines a kind belongs to ("4 to a flush" for "4 to a flush, 1 high card"), so that a
// short card can take several kinds in one line.
std::vector<TKind> WiderKinds(const TKind& Kind);
