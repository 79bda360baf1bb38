/*
 * Sorts the cards held from a five-card hand into kinds, such as a pair or three to a flush, so
 * that holds that play alike share one line. KindContext comes first: it works out from the rules
 * and the pay table which ranks are high, and HoldKind and KindWords both read its result.
 * HoldKind turns cards into a TKind, WiderKinds offers broader kinds that also cover it, and
 * KindWords puts either into English. Code and FromCode pack a kind into one number and back, and
 * have to change together.
 */
#include "odds/kinds.h"

#include <algorithm>
#include <bit>

namespace {

uint32_t Bit(int32_t Category) {
    return 1u << Category;
}

uint32_t ThreeOrTwoPair() {
    return Bit(CategoryOf("Three of a Kind")) | Bit(CategoryOf("Two Pair"));
}
// Bit - 1 is the mask of the categories below the named one; its complement, cut to CategoryCount
// bits, leaves that category and those above it. With 9 categories, number 4 would give ~15 & 511
// = 0x1f0. This rests on the categories being numbered from worst to best.
uint32_t OrBetter(std::string_view Name) {
    return ~(Bit(CategoryOf(Name)) - 1) & (Bit(CategoryCount) - 1);
}
uint32_t StraightOrBetter() {
    return OrBetter("Straight");
}
uint32_t FourOrBetter() {
    return OrBetter("Four of a Kind");
}
uint32_t StraightFlushOrBetter() {
    return OrBetter("Straight Flush");
}

// A field of a code that a wide line leaves open.
constexpr uint32_t Open = 7;

// OpenCode must be a number that no real value of the field takes, or an open field and a set one
// would share a code.
uint32_t FieldCode(std::optional<int32_t> Value, uint32_t OpenCode = Open) {
    return Value ? static_cast<uint32_t>(*Value) : OpenCode;
}

TKind Made(uint32_t Categories) {
    TKind Kind;
    Kind.Family = TFamily::Made;
    Kind.Categories = Categories;
    return Kind;
}

// For cards of different ranks. Ranks stays 0 in a line that does not name its cards, and
// KindWords goes by that.
TKind Distinct(TFamily Family, int32_t Count, std::optional<int32_t> Gaps,
               std::optional<int32_t> Highs, uint32_t Ranks = 0) {
    TKind Kind;
    Kind.Family = Family;
    Kind.Count = Count;
    Kind.Gaps = Gaps;
    Kind.Highs = Highs;
    Kind.Ranks = Ranks;
    return Kind;
}

TKind Flush(int32_t Count, TStraightToo Straight, std::optional<int32_t> Gaps,
            std::optional<int32_t> Highs) {
    TKind Kind = Distinct(TFamily::Flush, Count, Gaps, Highs);
    Kind.Straight = Straight;
    return Kind;
}

TKind TwoToARoyal(std::optional<int32_t> Highs, bool NoAce) {
    TKind Kind = Distinct(TFamily::Royal, 2, std::nullopt, Highs);
    Kind.NoAce = NoAce;
    return Kind;
}

// The straights (rank masks) that cards can make: the ace-low one with or without suits.
int32_t Windows(uint32_t Ranks, bool AceLow) {
    int32_t Count = 0;
    for (uint32_t Low = 0; Low <= 8; ++Low) {
        // Low is the lowest rank of the window, 0 for a two: 5-6-7-8 has ranks 3 to 6 and fits the
        // windows from 2 and from 3, so it counts 2.
        const uint32_t Window = 0x1fu << Low;
        Count += (Ranks & ~Window) == 0 ? 1 : 0;
    }
    // The ace is rank 12, so the five-high straight needs a mask of its own: the ace with ranks 0
    // to 3.
    const uint32_t Wheel = 1u << 12 | 0xfu;
    Count += AceLow && (Ranks & ~Wheel) == 0 ? 1 : 0;
    return Count;
}

constexpr uint32_t RoyalRanks = 0x1f00; // ten to ace
constexpr uint32_t AceRank = 1u << 12;

constexpr char RankLetters[] = "23456789TJQKA";

std::string RanksText(uint32_t Ranks) {
    std::string Text;
    for (int32_t r = 12; r >= 0; --r) {
        if ((Ranks >> r) & 1) {
            Text += (Text.empty() ? "" : " ") + std::string(1, RankLetters[r]);
        }
    }
    return Text;
}

// Empty when no rank is high under this pay table, or when a wide line leaves the count open.
std::string HighText(std::optional<int32_t> Highs, const TKindContext& Context) {
    if (!Context.AnyHigh || !Highs) {
        return "";
    }
    return *Highs == 0   ? ", no high card"
           : *Highs == 1 ? ", 1 high card"
                         : ", " + std::to_string(*Highs) + " high cards";
}

std::string GapText(std::optional<int32_t> Gaps) {
    return !Gaps        ? ""
           : *Gaps == 0 ? ", no gap"
           : *Gaps == 1 ? ", 1 gap"
                        : ", " + std::to_string(*Gaps) + " gaps";
}

std::string LowerName(int32_t Category) {
    std::string Name(CategoryName(Category));
    std::transform(Name.begin(), Name.end(), Name.begin(),
                   [](char Char) { return Char >= 'A' && Char <= 'Z' ? Char - 'A' + 'a' : Char; });
    return Name;
}

// The wide lines of paying hands by their codes, which come after every category's.
struct TWideMade {
    uint32_t Code;
    uint32_t Categories;
};
// The codes have to stay clear of the category numbers, which MadeCategories tries first. It and
// MadeCode read this one table, so a line added here works in both directions.
const std::array<TWideMade, 4>& WideMade() {
    static const std::array<TWideMade, 4> Wide{{{12, FourOrBetter()},
                                                {13, StraightFlushOrBetter()},
                                                {14, ThreeOrTwoPair()},
                                                {15, StraightOrBetter()}}};
    return Wide;
}

uint32_t MadeCode(uint32_t Categories) {
    // Wide masks are looked up before the bit position is used, as that sees just the lowest
    // category: for a straight or better it would give the code of a plain straight.
    for (const TWideMade& Wide : WideMade()) {
        if (Wide.Categories == Categories) {
            return Wide.Code;
        }
    }
    return static_cast<uint32_t>(std::countr_zero(Categories));
}

// 0 for a code that is none.
uint32_t MadeCategories(uint32_t Code) {
    if (Code < CategoryCount) {
        return Bit(static_cast<int32_t>(Code));
    }
    for (const TWideMade& Wide : WideMade()) {
        if (Wide.Code == Code) {
            return Wide.Categories;
        }
    }
    return 0;
}

std::string MadeWords(uint32_t Categories) {
    if (Categories == StraightOrBetter()) {
        return "a straight or better";
    }
    if (Categories == FourOrBetter()) {
        return "four of a kind or better";
    }
    if (Categories == StraightFlushOrBetter()) {
        return "a straight flush or better";
    }
    if (Categories == ThreeOrTwoPair()) {
        return "three of a kind or two pair";
    }
    const int32_t Category = std::countr_zero(Categories);
    if (Category == CategoryOf("Four of a Kind")) {
        return "four of a kind and the fifth card";
    }
    // From a straight up the name alone implies five cards; below it the words have to say that
    // the loose ones are kept too.
    return Category >= CategoryOf("Straight") ? LowerName(Category)
                                              : "all five, " + LowerName(Category);
}

std::string GroupWords(const TKind& Kind, const TKindContext& Context) {
    const auto& Sizes = Kind.Sizes;
    const auto Singles = std::count(Sizes.begin(), Sizes.end(), 1);
    const std::string Class = !Context.AnyHigh ? "" : Kind.HighPairs > 0 ? "high " : "low ";
    std::string Words;
    // Sizes run from largest to smallest, so the first two are enough to tell the groups apart.
    if (Sizes[0] == 5) {
        Words = "five of one value";
    } else if (Sizes[0] == 4) {
        Words = "four of a kind";
    } else if (Sizes[0] == 3) {
        Words = "three of a kind";
    } else if (Sizes[1] == 2) {
        Words = "two pair";
    } else if (Kind.Suited && Singles == 0) {
        // Two cards of one rank and one suit are the same card twice, which takes more than one
        // deck.
        return "two identical " + Class + "cards";
    } else {
        Words = Class + "pair";
    }
    if (Singles > 0) {
        Words +=
            Singles == 1 ? " and 1 more card" : " and " + std::to_string(Singles) + " more cards";
        if (Context.AnyHigh && Kind.Highs) {
            Words += *Kind.Highs == 0 ? " (no high card)"
                                      : " (" + std::to_string(*Kind.Highs) + " high)";
        }
    }
    return Words + (Kind.Suited ? ", of one suit" : "");
}

} // namespace

// The family sits in the top byte. A group packs four sizes of 3 bits, then HighPairs at bit 12,
// Highs at 14 and Suited at 18. The families of distinct ranks pack Count at bit 0, gaps at 3,
// Highs at 6 and the 13-bit rank mask at 9. Three to a flush with one high card and no straight is
// 3 + 6 * 8 + 1 * 64 = 115 below the family. FromCode mirrors these shifts and widths.
uint32_t TKind::Code() const {
    const uint32_t Head = static_cast<uint32_t>(Family) << 24;
    switch (Family) {
    case TFamily::Discard:
        return Head;
    case TFamily::Made:
        return Head | MadeCode(Categories);
    case TFamily::Group: {
        uint32_t Packed = 0;
        for (size_t g = 0; g < 4; ++g) {
            Packed |= static_cast<uint32_t>(Sizes[g]) << (3 * g);
        }
        // A group has two single cards at most, so 3 is open.
        return Head | (Suited ? 1u : 0u) << 18 | FieldCode(Highs, 3) << 14 |
               static_cast<uint32_t>(HighPairs) << 12 | Packed;
    }
    default: {
        uint32_t GapsCode = 0;
        if (Family == TFamily::StraightFlush || Family == TFamily::Straight) {
            GapsCode = FieldCode(Gaps);
        } else if (Family == TFamily::Flush) {
            // Gaps run from 0 to 3, which leaves 6 and 7 in the 3-bit field to mark a flush draw
            // with no straight and one that may go either way.
            GapsCode = Straight == TStraightToo::No       ? 6
                       : Straight == TStraightToo::Either ? Open
                                                          : FieldCode(Gaps);
        } else if (Family == TFamily::Royal) {
            GapsCode = NoAce ? 1 : 0;
        }
        // Four to a royal flush carries no count of high cards; the field is 0 rather than open,
        // and FromCode reads it back as unset.
        const uint32_t HighsCode = Family == TFamily::Royal && Count == 4 ? 0 : FieldCode(Highs);
        return Head | Ranks << 9 | HighsCode << 6 | GapsCode << 3 | static_cast<uint32_t>(Count);
    }
    }
}

// Unpacks the fields, checks their ranges, then packs the result again to catch what the checks
// let through. A code that fails any of this gives an empty result.
std::optional<TKind> TKind::FromCode(uint32_t Code) {
    const auto Field = [Code](int32_t Shift, uint32_t Bits) {
        return static_cast<int32_t>(Code >> Shift & ((1u << Bits) - 1));
    };
    const auto OrOpen = [](int32_t Value, int32_t OpenCode) {
        return Value == OpenCode ? std::nullopt : std::optional(Value);
    };
    const uint32_t Head = Code >> 24;
    // Checked before the cast, so that a number past the last known family never reaches the
    // switch. A family added after Unsuited would be refused here.
    if (Head > static_cast<uint32_t>(TFamily::Unsuited)) {
        return std::nullopt;
    }
    TKind Kind;
    Kind.Family = static_cast<TFamily>(Head);
    switch (Kind.Family) {
    case TFamily::Discard:
        break;
    case TFamily::Made: {
        // All 24 low bits are taken, so a stray bit fails the lookup instead of being dropped.
        const int32_t Low = Field(0, 24);
        Kind.Categories = MadeCategories(static_cast<uint32_t>(Low));
        if (Kind.Categories == 0) {
            return std::nullopt;
        }
        break;
    }
    case TFamily::Group: {
        int32_t Cards = 0;
        for (size_t g = 0; g < 4; ++g) {
            Kind.Sizes[g] = Field(3 * static_cast<int32_t>(g), 3);
            Cards += Kind.Sizes[g];
        }
        // Sizes must start with at least a pair, never rise, and add up to five cards at most: 2,
        // 1, 1 passes, 2, 1, 2 does not.
        if (Cards > 5 || Kind.Sizes[0] < 2 ||
            !std::is_sorted(Kind.Sizes.begin(), Kind.Sizes.end(), std::greater<>())) {
            return std::nullopt;
        }
        Kind.HighPairs = Field(12, 2);
        Kind.Highs = OrOpen(Field(14, 2), 3);
        Kind.Suited = Field(18, 1) != 0;
        break;
    }
    default: {
        Kind.Count = Field(0, 3);
        const int32_t Gaps = Field(3, 3);
        Kind.Highs = OrOpen(Field(6, 3), static_cast<int32_t>(Open));
        Kind.Ranks = static_cast<uint32_t>(Field(9, 13));
        if (Kind.Family == TFamily::StraightFlush || Kind.Family == TFamily::Straight) {
            Kind.Gaps = OrOpen(Gaps, static_cast<int32_t>(Open));
        } else if (Kind.Family == TFamily::Flush) {
            Kind.Straight = Gaps == 6      ? TStraightToo::No
                            : Gaps == Open ? TStraightToo::Either
                                           : TStraightToo::Yes;
            Kind.Gaps = Kind.Straight == TStraightToo::Yes ? std::optional(Gaps) : std::nullopt;
        } else if (Kind.Family == TFamily::Royal) {
            Kind.NoAce = Gaps == 1;
            Kind.Highs = Kind.Count == 4 ? std::nullopt : Kind.Highs;
        }
        const int32_t Least = Kind.Family == TFamily::Single ? 1 : 2;
        const int32_t Most = Kind.Family == TFamily::Single    ? 1
                             : Kind.Family == TFamily::HighSet ? 3
                                                               : 4;
        // An empty optional compares below every number, so open gaps and highs pass these tests.
        if (Kind.Count < Least || Kind.Count > Most || Kind.Gaps > 3 || Kind.Highs > Kind.Count) {
            return std::nullopt;
        }
        break;
    }
    }
    // Fields a family does not use must be empty, so that one kind has one code.
    if (Kind.Code() != Code) {
        return std::nullopt;
    }
    return Kind;
}

// Finds the high ranks by trial: each rank's pair is put into a hand that holds nothing else, and
// the rank is high if the pay table pays for it. Where pairs from jacks up pay, ranks 9 to 12 come
// out high; where no pair pays, AnyHigh stays false and the wording leaves high cards out.
TKindContext KindContext(TRules Rules, const TPayTable& Pays) {
    TKindContext Context{Rules, TCategoryLookup(Rules), {}, false};
    const TCategoryLookup& Lookup = Context.Lookup;
    for (int32_t r = 0; r < 13; ++r) {
        // A pair and three cards that make nothing more, apart from it and from each other.
        const std::array<int32_t, 3> Others =
            r % 4 == 0 ? std::array{1, 5, 9} : std::array{0, 4, 8};
        TRanks Ranks{r, r, Others[0], Others[1], Others[2]};
        // The lookup takes ranks in ascending order, and the other cards can lie on both sides of
        // the pair: for r = 5 the hand becomes 0, 4, 5, 5, 8.
        std::sort(Ranks.begin(), Ranks.end());
        const int32_t Category = Lookup.BySortedRanks(Ranks, false);
        Context.High[static_cast<size_t>(r)] = Pays[static_cast<size_t>(Category)] > 0;
        Context.AnyHigh = Context.AnyHigh || Context.High[static_cast<size_t>(r)];
    }
    return Context;
}

// Goes through the families in a fixed order: nothing held, five cards, repeated ranks, one card,
// one suit, mixed suits. Each step relies on the earlier ones having returned, so the draws at the
// end have two to four different ranks. A card's number is rank * 4 + suit, with rank 0 for a two:
// 50 is rank 12, an ace, in suit 2.
TKind HoldKind(const std::vector<int32_t>& Held, const TKindContext& Context) {
    const auto Count = static_cast<int32_t>(Held.size());
    if (Count == 0) {
        return TKind{};
    }
    std::array<int32_t, 13> OfRank{};
    uint32_t Ranks = 0;
    int32_t Highs = 0;
    bool Suited = Count >= 2;
    for (size_t i = 0; i < Held.size(); ++i) {
        const auto Rank = static_cast<size_t>(Held[i] / 4);
        ++OfRank[Rank];
        Ranks |= 1u << Rank;
        Suited = Suited && Held[i] % 4 == Held[0] % 4;
    }
    for (size_t r = 0; r < 13; ++r) {
        // Single cards alone count here; a high rank held more than once goes into HighPairs
        // instead.
        Highs += OfRank[r] == 1 && Context.High[r] ? 1 : 0;
    }
    const bool AllDistinct = std::popcount(Ranks) == Count;
    std::array<int32_t, 5> Sizes{};
    size_t Groups = 0;
    int32_t HighPairs = 0;
    for (size_t r = 0; r < 13; ++r) {
        if (OfRank[r] > 0) {
            // Sizes has room for five ranks, so Held must not be longer than five cards.
            Sizes[Groups++] = OfRank[r];
            HighPairs += OfRank[r] >= 2 && Context.High[r] ? 1 : 0;
        }
    }
    std::sort(Sizes.begin(), Sizes.end(), std::greater<>());
    // With five cards held nothing is drawn, so the finished hand's category is the kind. Five of
    // one rank go on to the group case instead.
    if (Count == 5 && Sizes[0] != 5) {
        TRanks Sorted{};
        for (size_t i = 0; i < 5; ++i) {
            Sorted[i] = Held[i] / 4;
        }
        std::sort(Sorted.begin(), Sorted.end());
        return Made(Bit(Context.Lookup.BySortedRanks(Sorted, Suited)));
    }
    if (!AllDistinct) {
        TKind Kind;
        Kind.Family = TFamily::Group;
        // The fifth size is 0 here: five cards get this far only when they share one rank, so
        // there are four groups at most.
        std::copy_n(Sizes.begin(), 4, Kind.Sizes.begin());
        // The class of the pair matters only where a pair is all there is to the hand.
        const bool OnePair = Sizes[0] == 2 && Sizes[1] <= 1;
        Kind.HighPairs = OnePair ? HighPairs : 0;
        Kind.Highs = Highs;
        Kind.Suited = Suited;
        return Kind;
    }
    if (Count == 1) {
        return Distinct(TFamily::Single, 1, std::nullopt, Highs, Ranks);
    }
    const bool AllHigh = Highs == Count;
    if (Suited) {
        const int32_t Ways = Windows(Ranks, Context.Rules == TRules::Standard);
        if (Ways == 0) {
            // Under the game's rules a suited A-2-3 can still make an ace-low straight.
            const int32_t Straights = Windows(Ranks, true);
            // A suited A-2-3 fits the ace-low straight alone, so its gaps are 6 - 3 - 1 = 2.
            return Straights == 0 ? Flush(Count, TStraightToo::No, std::nullopt, Highs)
                                  : Flush(Count, TStraightToo::Yes, 6 - Count - Straights, Highs);
        }
        // Tested ahead of the plain straight flush, which these cards would fit too. Two or three
        // cards keep their ranks, so that each combination is a kind of its own.
        if ((Ranks & ~RoyalRanks) == 0) {
            // Four to a royal flush are not told apart by their high cards.
            return Distinct(TFamily::Royal, Count, std::nullopt,
                            Count == 4 ? std::nullopt : std::optional(Highs),
                            Count <= 3 ? Ranks : 0);
        }
        // Adjoining cards in the middle of the ranks fit 6 - Count straights, and each straight
        // fewer counts as a gap: 5-6-8 fits 2, which gives 6 - 3 - 2 = 1.
        return Distinct(TFamily::StraightFlush, Count, 6 - Count - Ways, Highs);
    }
    const int32_t Ways = Windows(Ranks, true);
    if (Ways == 0) {
        return Distinct(TFamily::Unsuited, Count, std::nullopt, Highs);
    }
    // High cards too far apart for a straight have already left as Unsuited. Where no rank is
    // high, Highs is 0 and this never holds.
    if (AllHigh && Count <= 3) {
        return Distinct(TFamily::HighSet, Count, std::nullopt, Highs, Ranks);
    }
    // Cards at the end of the ranks lose straights as well, so J-Q-K-A fits one and gets 6 - 4 - 1
    // = 1 gap though its ranks adjoin.
    return Distinct(TFamily::Straight, Count, 6 - Count - Ways, Highs);
}

// A kind with Ranks set is named by its cards, one without by its count and features. Open gaps
// and highs add no words.
std::string KindWords(const TKind& Kind, const TKindContext& Context) {
    const std::string To = std::to_string(Kind.Count) + " to ";
    switch (Kind.Family) {
    case TFamily::Discard:
        return "discard everything";
    case TFamily::Made:
        return MadeWords(Kind.Categories);
    case TFamily::Group:
        return GroupWords(Kind, Context);
    case TFamily::Royal:
        if (Kind.Count == 2 && Kind.Ranks != 0) {
            return "suited " + RanksText(Kind.Ranks);
        }
        if (Kind.Count == 2) {
            const std::string Ace = Kind.NoAce ? ", no ace" : "";
            return Kind.Highs == 2 ? "2 suited high cards" + Ace
                                   : To + "a royal flush" + Ace + HighText(Kind.Highs, Context);
        }
        if (Kind.Ranks != 0) {
            return "suited " + RanksText(Kind.Ranks);
        }
        return To + "a royal flush" + HighText(Kind.Highs, Context);
    case TFamily::StraightFlush:
        return To + "a straight flush" + GapText(Kind.Gaps) + HighText(Kind.Highs, Context);
    case TFamily::Flush:
        // No and Either read alike: the words do not say whether a straight is in reach.
        if (Kind.Straight != TStraightToo::Yes) {
            return To + "a flush" + HighText(Kind.Highs, Context);
        }
        return To + "a flush, and to a straight" + GapText(Kind.Gaps) +
               HighText(Kind.Highs, Context);
    case TFamily::Straight:
        // Four cards with gap 0 fit two straights, as 5-6-7-8 does, and are outside; 5-6-8-9 fits
        // one and is inside, and so is J-Q-K-A.
        if (Kind.Count == 4) {
            return std::string(Kind.Gaps == 0 ? "4 to an outside straight"
                                              : "4 to an inside straight") +
                   HighText(Kind.Highs, Context);
        }
        return To + "a straight" + GapText(Kind.Gaps) + HighText(Kind.Highs, Context);
    case TFamily::HighSet:
        return Kind.Ranks == 0 ? std::to_string(Kind.Count) + " unsuited high cards"
                               : "unsuited " + RanksText(Kind.Ranks);
    case TFamily::Single:
        if (Kind.Ranks == 0) {
            return !Context.AnyHigh  ? "a card alone"
                   : Kind.Highs == 1 ? "a high card alone"
                                     : "a low card alone";
        }
        return RanksText(Kind.Ranks) + " alone";
    case TFamily::Unsuited:
        break;
    }
    return std::to_string(Kind.Count) + " unsuited cards, no straight" +
           HighText(Kind.Highs, Context);
}

// Widens a kind by opening fields or moving to a family that contains it. The list may repeat a
// line or hold the kind itself: a straight flush draw with gaps and highs already open comes back
// twice.
std::vector<TKind> WiderKinds(const TKind& Kind) {
    const int32_t Count = Kind.Count;
    switch (Kind.Family) {
    case TFamily::Royal:
        if (Count == 2) {
            // The ten with the ace draws worse than with a card that fills more straights.
            if ((Kind.Ranks & AceRank) == 0) {
                // Ranks without the ace qualify for the no-ace line as well as the general ones; a
                // pair of ranks with the ace gets the general ones alone.
                return {TwoToARoyal(Kind.Highs, false), TwoToARoyal(Kind.Highs, true),
                        TwoToARoyal(std::nullopt, false)};
            }
            return {TwoToARoyal(Kind.Highs, false), TwoToARoyal(std::nullopt, false)};
        }
        // A royal flush is a straight flush too.
        return Count == 3
                   ? std::vector{Distinct(TFamily::Royal, 3, std::nullopt, Kind.Highs),
                                 Distinct(TFamily::Royal, 3, std::nullopt, std::nullopt),
                                 Distinct(TFamily::StraightFlush, 3, std::nullopt, std::nullopt)}
                   : std::vector{Distinct(TFamily::StraightFlush, 4, std::nullopt, std::nullopt)};
    case TFamily::StraightFlush:
        // First any high cards with the same gaps, then any gaps too.
        return {Distinct(TFamily::StraightFlush, Count, Kind.Gaps, std::nullopt),
                Distinct(TFamily::StraightFlush, Count, std::nullopt, std::nullopt)};
    case TFamily::Flush:
        // Either covers both the draws with a straight in reach and those without.
        return {Flush(Count, TStraightToo::Either, std::nullopt, std::nullopt)};
    case TFamily::Straight:
        return {Distinct(TFamily::Straight, Count, Kind.Gaps, std::nullopt)};
    case TFamily::HighSet:
    case TFamily::Single:
        // Drops the ranks and keeps the count of high cards, so a lone king and a lone jack share
        // a line if both ranks are high.
        return {Distinct(Kind.Family, Count, std::nullopt, Kind.Highs)};
    case TFamily::Group: {
        // Three of a kind and two pair never come in one deal but with a full house.
        const std::array<int32_t, 4> Three{3, 0, 0, 0};
        const std::array<int32_t, 4> TwoPair{2, 2, 0, 0};
        // The sizes are compared whole, so three of a kind with a single card kept beside it is
        // not caught here but by the test for single cards further down.
        if (Kind.Sizes == Three || Kind.Sizes == TwoPair) {
            return {Made(ThreeOrTwoPair())};
        }
        // Four of a kind kept, or five of one value, which is four of a kind too.
        if (Kind.Sizes[0] >= 4) {
            return Kind.Sizes[0] == 4 ? std::vector{Made(FourOrBetter())}
                                      : std::vector{Made(FourOrBetter()), Made(StraightOrBetter())};
        }
        // A pair and cards of its suit, whatever they are.
        if (Kind.Sizes[1] == 1) {
            // The sizes, the pair's class and the suit stay; just the number of high cards beside
            // the group is opened.
            TKind Wide = Kind;
            Wide.Highs = std::nullopt;
            return {Wide};
        }
        return {};
    }
    case TFamily::Made: {
        // The lines of the hands that pay at least as much as the one kept, a dealt straight
        // flush or four of a kind first, so that a short card can keep those in one line.
        std::vector<TKind> Wider;
        // A mask of several categories is a wide line already and gets nothing wider.
        if (std::has_single_bit(Kind.Categories)) {
            // Four of a kind gets both four of a kind or better and a straight or better; a
            // straight gets the last line alone, and a pair none.
            for (const uint32_t Line :
                 {StraightFlushOrBetter(), FourOrBetter(), StraightOrBetter()}) {
                if ((Kind.Categories & Line) != 0) {
                    Wider.push_back(Made(Line));
                }
            }
        }
        return Wider;
    }
    case TFamily::Discard:
    case TFamily::Unsuited:
        break;
    }
    return {};
}
