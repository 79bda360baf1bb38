#include "odds/strategy.h"
#include "odds/parallel.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace {

__extension__ using TInt128 = __int128;

enum TFamily : uint32_t {
    FamDiscard = 0,
    FamMade,  // all five kept: the category
    FamGroup, // cards of a repeated rank
    FamRoyal, // suited, all ten to ace
    FamStraightFlush,
    FamFlush,    // suited, no straight flush to be had
    FamStraight, // unsuited
    FamHighSet,  // unsuited, all high, two or three cards
    FamSingle,
    FamUnsuited, // unsuited, no straight to be had
};

// Distinct-rank kinds: count, gaps, high cards, ranks. Group kinds: their own fields.
constexpr TKind Pack(TFamily Family, uint32_t Count, uint32_t Gaps, uint32_t Highs,
                     uint32_t Ranks) {
    return Family << 24 | Ranks << 9 | Highs << 6 | Gaps << 3 | Count;
}
constexpr uint32_t FamilyOf(TKind Kind) {
    return Kind >> 24;
}
constexpr uint32_t CountOf(TKind Kind) {
    return Kind & 7;
}
constexpr uint32_t GapsOf(TKind Kind) {
    return (Kind >> 3) & 7;
}
constexpr uint32_t HighsOf(TKind Kind) {
    return (Kind >> 6) & 7;
}
constexpr uint32_t RanksOf(TKind Kind) {
    return (Kind >> 9) & 0x1fff;
}

// Group kinds: the sizes of the rank groups, largest first, three bits each; the high pairs
// when one pair is all the group there is; the high single cards; whether all are of one
// suit, which with two packs a pair can be. Which cards are identical matters no further:
// copies left of a rank are as many either way.
constexpr TKind PackGroup(uint32_t Sizes, uint32_t HighPair, uint32_t HighSingles, bool Suited) {
    return uint32_t{FamGroup} << 24 | (Suited ? 1u : 0u) << 18 | HighSingles << 14 |
           HighPair << 12 | Sizes;
}

constexpr uint32_t RoyalRanks = 0x1f00; // ten to ace
constexpr uint32_t AnyHighSingles = 3;  // a group has two single cards at most
// A field of a wider line that any value matches; ranks of 0 match any ranks.
constexpr uint32_t Any = 7;
// The gaps of cards that make no straight.
constexpr uint32_t NoStraight = 6;
// In the gaps of 2 to a royal flush: without the ace.
constexpr uint32_t NoAce = 1;

// The straights (rank masks) that cards can make: the ace-low one with or without suits.
uint32_t Windows(uint32_t Ranks, bool AceLow) {
    uint32_t Count = 0;
    for (uint32_t Low = 0; Low <= 8; ++Low) {
        const uint32_t Window = 0x1fu << Low;
        Count += (Ranks & ~Window) == 0 ? 1 : 0;
    }
    const uint32_t Wheel = 1u << 12 | 0xfu;
    Count += AceLow && (Ranks & ~Wheel) == 0 ? 1 : 0;
    return Count;
}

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

std::string HighText(uint32_t Highs, const TKindContext& Context) {
    if (!Context.AnyHigh || Highs == Any) {
        return "";
    }
    return Highs == 0   ? ", no high card"
           : Highs == 1 ? ", 1 high card"
                        : ", " + std::to_string(Highs) + " high cards";
}

std::string GapText(uint32_t Gaps) {
    return Gaps == Any ? ""
           : Gaps == 0 ? ", no gap"
           : Gaps == 1 ? ", 1 gap"
                       : ", " + std::to_string(Gaps) + " gaps";
}

std::string LowerName(int32_t Category) {
    std::string Name(CategoryName(Category));
    std::transform(Name.begin(), Name.end(), Name.begin(),
                   [](char Char) { return Char >= 'A' && Char <= 'Z' ? Char - 'A' + 'a' : Char; });
    return Name;
}

std::string GroupWords(TKind Kind, const TKindContext& Context) {
    std::array<uint32_t, 4> Sizes{};
    uint32_t Singles = 0;
    for (size_t g = 0; g < 4; ++g) {
        Sizes[g] = (Kind >> (3 * g)) & 7;
        Singles += Sizes[g] == 1 ? 1 : 0;
    }
    const uint32_t HighPair = (Kind >> 12) & 3;
    const uint32_t HighSingles = (Kind >> 14) & 3;
    const bool Suited = ((Kind >> 18) & 1) != 0;
    const std::string Class = !Context.AnyHigh ? "" : HighPair > 0 ? "high " : "low ";
    std::string Words;
    if (Sizes[0] == 5) {
        Words = "five of one value";
    } else if (Sizes[0] == 4) {
        Words = "four of a kind";
    } else if (Sizes[0] == 3) {
        Words = "three of a kind";
    } else if (Sizes[1] == 2) {
        Words = "two pair";
    } else if (Suited && Singles == 0) {
        return "two identical " + Class + "cards";
    } else {
        Words = Class + "pair";
    }
    if (Singles > 0) {
        Words +=
            Singles == 1 ? " and 1 more card" : " and " + std::to_string(Singles) + " more cards";
        if (Context.AnyHigh && HighSingles != AnyHighSingles) {
            Words += HighSingles == 0 ? " (no high card)"
                                      : " (" + std::to_string(HighSingles) + " high)";
        }
    }
    return Words + (Suited ? ", of one suit" : "");
}

} // namespace

TKindContext KindContext(TRules Rules, const TPayTable& Pays) {
    TKindContext Context{Rules, TCategoryLookup(Rules), {}, false};
    const TCategoryLookup& Lookup = Context.Lookup;
    for (int32_t r = 0; r < 13; ++r) {
        // A pair and three cards that make nothing more, apart from it and from each other.
        const std::array<int32_t, 3> Others =
            r % 4 == 0 ? std::array{1, 5, 9} : std::array{0, 4, 8};
        TRanks Ranks{r, r, Others[0], Others[1], Others[2]};
        std::sort(Ranks.begin(), Ranks.end());
        const int32_t Category = Lookup.BySortedRanks(Ranks, false);
        Context.High[static_cast<size_t>(r)] = Pays[static_cast<size_t>(Category)] > 0;
        Context.AnyHigh = Context.AnyHigh || Context.High[static_cast<size_t>(r)];
    }
    return Context;
}

TKind HoldKind(const std::vector<int32_t>& Held, const TKindContext& Context) {
    const auto Count = static_cast<uint32_t>(Held.size());
    if (Count == 0) {
        return FamDiscard;
    }
    std::array<uint32_t, 13> OfRank{};
    uint32_t Ranks = 0;
    uint32_t Highs = 0;
    bool Suited = Count >= 2;
    for (size_t i = 0; i < Held.size(); ++i) {
        const auto Rank = static_cast<size_t>(Held[i] / 4);
        ++OfRank[Rank];
        Ranks |= 1u << Rank;
        Suited = Suited && Held[i] % 4 == Held[0] % 4;
    }
    for (size_t r = 0; r < 13; ++r) {
        Highs += OfRank[r] == 1 && Context.High[r] ? 1 : 0;
    }
    const bool Distinct = std::popcount(Ranks) == static_cast<int>(Count);
    std::array<uint32_t, 5> Sizes{};
    size_t Groups = 0;
    uint32_t HighPairs = 0;
    for (size_t r = 0; r < 13; ++r) {
        if (OfRank[r] > 0) {
            Sizes[Groups++] = OfRank[r];
            HighPairs += OfRank[r] >= 2 && Context.High[r] ? 1 : 0;
        }
    }
    std::sort(Sizes.begin(), Sizes.end(), std::greater<>());
    if (Count == 5 && Sizes[0] != 5) {
        TRanks Sorted{};
        for (size_t i = 0; i < 5; ++i) {
            Sorted[i] = Held[i] / 4;
        }
        std::sort(Sorted.begin(), Sorted.end());
        return Pack(FamMade, static_cast<uint32_t>(Context.Lookup.BySortedRanks(Sorted, Suited)), 0,
                    0, 0);
    }
    if (!Distinct) {
        uint32_t Packed = 0;
        for (size_t g = 0; g < 4; ++g) {
            Packed |= Sizes[g] << (3 * g);
        }
        // The class of the pair matters only where a pair is all there is to the hand.
        const bool OnePair = Sizes[0] == 2 && Sizes[1] <= 1;
        return PackGroup(Packed, OnePair ? HighPairs : 0, Highs, Suited);
    }
    if (Count == 1) {
        return Pack(FamSingle, 1, 0, Highs, Ranks);
    }
    const bool AllHigh = Highs == Count;
    if (Suited) {
        const uint32_t Ways = Windows(Ranks, Context.Rules == TRules::Standard);
        if (Ways == 0) {
            // Under the game's rules a suited A-2-3 can still make an ace-low straight.
            const uint32_t Straights = Windows(Ranks, true);
            return Pack(FamFlush, Count, Straights == 0 ? NoStraight : 6 - Count - Straights, Highs,
                        0);
        }
        if ((Ranks & ~RoyalRanks) == 0) {
            return Pack(FamRoyal, Count, 0, Count == 4 ? 0 : Highs, Count == 2 ? Ranks : 0);
        }
        return Pack(FamStraightFlush, Count, 6 - Count - Ways, Highs, 0);
    }
    const uint32_t Ways = Windows(Ranks, true);
    if (Ways == 0) {
        return Pack(FamUnsuited, Count, 0, Highs, 0);
    }
    if (AllHigh && Count <= 3) {
        return Pack(FamHighSet, Count, 0, Highs, Ranks);
    }
    return Pack(FamStraight, Count, 6 - Count - Ways, Highs, 0);
}

std::string KindWords(TKind Kind, const TKindContext& Context) {
    const uint32_t Count = CountOf(Kind);
    const std::string To = std::to_string(Count) + " to ";
    switch (FamilyOf(Kind)) {
    case FamDiscard:
        return "discard everything";
    case FamMade: {
        const auto Category = static_cast<int32_t>(Kind & 15);
        if (Category == 15) {
            return "a straight or better";
        }
        if (Category == 14) {
            return "three of a kind or two pair";
        }
        if (Category == CategoryOf("Four of a Kind")) {
            return "four of a kind and the fifth card";
        }
        return Category >= CategoryOf("Straight") ? LowerName(Category)
                                                  : "all five, " + LowerName(Category);
    }
    case FamGroup:
        return GroupWords(Kind, Context);
    case FamRoyal:
        if (Count == 2 && RanksOf(Kind) != 0) {
            return "suited " + RanksText(RanksOf(Kind));
        }
        if (Count == 2) {
            const std::string Ace = GapsOf(Kind) == NoAce ? ", no ace" : "";
            return HighsOf(Kind) == 2
                       ? "2 suited high cards" + Ace
                       : To + "a royal flush" + Ace + HighText(HighsOf(Kind), Context);
        }
        return To + "a royal flush" + (Count < 4 ? HighText(HighsOf(Kind), Context) : "");
    case FamStraightFlush:
        return To + "a straight flush" + GapText(GapsOf(Kind)) + HighText(HighsOf(Kind), Context);
    case FamFlush:
        if (GapsOf(Kind) == NoStraight || GapsOf(Kind) == Any) {
            return To + "a flush" + HighText(HighsOf(Kind), Context);
        }
        return To + "a flush, and to a straight" + GapText(GapsOf(Kind)) +
               HighText(HighsOf(Kind), Context);
    case FamStraight:
        if (Count == 4) {
            return std::string(GapsOf(Kind) == 0 ? "4 to an outside straight"
                                                 : "4 to an inside straight") +
                   HighText(HighsOf(Kind), Context);
        }
        return To + "a straight" + GapText(GapsOf(Kind)) + HighText(HighsOf(Kind), Context);
    case FamHighSet:
        return RanksOf(Kind) == 0 ? std::to_string(Count) + " unsuited high cards"
                                  : "unsuited " + RanksText(RanksOf(Kind));
    case FamSingle:
        if (RanksOf(Kind) == 0) {
            return !Context.AnyHigh     ? "a card alone"
                   : HighsOf(Kind) == 1 ? "a high card alone"
                                        : "a low card alone";
        }
        return RanksText(RanksOf(Kind)) + " alone";
    default:
        return std::to_string(Count) + " unsuited cards, no straight" +
               HighText(HighsOf(Kind), Context);
    }
}

std::vector<TKind> WiderKinds(TKind Kind) {
    const uint32_t Count = CountOf(Kind);
    const uint32_t Gaps = GapsOf(Kind);
    const uint32_t Highs = HighsOf(Kind);
    const auto Family = static_cast<TFamily>(FamilyOf(Kind));
    switch (Family) {
    case FamRoyal:
        if (Count == 2) {
            // The ten with the ace draws worse than with a card that fills more straights.
            if (((RanksOf(Kind) >> 12) & 1) == 0) {
                return {Pack(FamRoyal, 2, 0, Highs, 0), Pack(FamRoyal, 2, NoAce, Highs, 0),
                        Pack(FamRoyal, 2, 0, Any, 0)};
            }
            return {Pack(FamRoyal, 2, 0, Highs, 0), Pack(FamRoyal, 2, 0, Any, 0)};
        }
        // A royal flush is a straight flush too.
        return Count == 3 ? std::vector{Pack(FamRoyal, 3, 0, Any, 0),
                                        Pack(FamStraightFlush, 3, Any, Any, 0)}
                          : std::vector{Pack(FamStraightFlush, 4, Any, Any, 0)};
    case FamStraightFlush:
        return {Pack(Family, Count, Gaps, Any, 0), Pack(Family, Count, Any, Any, 0)};
    case FamFlush:
        return {Pack(Family, Count, Any, Any, 0)};
    case FamStraight:
        return {Pack(Family, Count, Gaps, Any, 0)};
    case FamHighSet:
    case FamSingle:
        return {Pack(Family, Count, 0, Highs, 0)};
    case FamGroup: {
        // Three of a kind and two pair never come in one deal but with a full house.
        const uint32_t Sizes = Kind & 0xfff;
        if (Sizes == 3 || Sizes == (2 | 2 << 3)) {
            return {Pack(FamMade, 14, 0, 0, 0)};
        }
        // A pair and cards of its suit, whatever they are.
        const bool Kickers = (Sizes >> 3 & 7) == 1;
        return Kickers ? std::vector{(Kind & ~(3u << 14)) | AnyHighSingles << 14}
                       : std::vector<TKind>{};
    }
    case FamMade:
        return (Kind & 15) >= static_cast<uint32_t>(CategoryOf("Straight"))
                   ? std::vector{Pack(FamMade, 15, 0, 0, 0)}
                   : std::vector<TKind>{};
    default:
        return {};
    }
}

TCardPick PickByCard(const std::vector<TKind>& Card, const TDeal& Deal,
                     const TKindContext& Context) {
    TCardPick Pick{Card.size(), 0};
    for (uint32_t m = 0; m < 32; ++m) {
        const TKind Kind = HoldKind(HeldCards(Deal, m), Context);
        std::vector<TKind> Kinds = WiderKinds(Kind);
        Kinds.push_back(Kind);
        for (const TKind Each : Kinds) {
            const auto Line =
                static_cast<size_t>(std::find(Card.begin(), Card.end(), Each) - Card.begin());
            if (Line < Pick.Line) {
                Pick = {Line, m};
            }
        }
    }
    if (Pick.Line == Card.size()) {
        throw std::invalid_argument("the card has no line for every deal");
    }
    return Pick;
}

TStrategyData::TStrategyData(const TGameOdds& Odds, int32_t Packs, const TPayTable& Pays,
                             const TKindContext& Context, int32_t Threads) {
    const std::vector<TDealClass> Classes = DealClasses(Packs);
    const int32_t Left = CardsLeft(Packs);
    this->Threads = std::max(Threads, 1);
    Scale = 1;
    for (int32_t Drawn = 0; Drawn <= 5; ++Drawn) {
        Scale = std::lcm(Scale, Choose(Left, Drawn));
    }
    // Each chunk of classes gathers its entries apart; they are joined in order, so the data
    // does not depend on the threads.
    struct TChunk {
        std::vector<uint8_t> Counts;
        std::vector<TKind> Kinds;
        std::vector<int64_t> Values;
        std::vector<int64_t> Best;
    };
    const size_t Size = 512;
    std::vector<TChunk> Chunks((Classes.size() + Size - 1) / Size);
    ParallelFor(Chunks.size(), Threads, [&](size_t, size_t Item) {
        TChunk& Chunk = Chunks[Item];
        const size_t End = std::min(Classes.size(), (Item + 1) * Size);
        for (size_t c = Item * Size; c < End; ++c) {
            const TDeal& Deal = Classes[c].Deal;
            const auto Holds = HoldsFromSubsets(Odds.SubsetCounts(Deal), Left, Pays);
            const size_t First = Chunk.Kinds.size();
            int64_t DealBest = 0;
            for (uint32_t m = 0; m < 32; ++m) {
                const TKind Kind = HoldKind(HeldCards(Deal, m), Context);
                const int64_t HoldValue = Holds[m].PaySum * (Scale / Holds[m].Draws);
                DealBest = std::max(DealBest, HoldValue);
                std::vector<TKind> Lines = WiderKinds(Kind);
                Lines.insert(Lines.begin(), Kind);
                for (const TKind Line : Lines) {
                    if (std::find(Chunk.Kinds.begin() + static_cast<ptrdiff_t>(First),
                                  Chunk.Kinds.end(), Line) == Chunk.Kinds.end()) {
                        Chunk.Kinds.push_back(Line);
                        Chunk.Values.push_back(HoldValue);
                    }
                }
            }
            Chunk.Counts.push_back(static_cast<uint8_t>(Chunk.Kinds.size() - First));
            Chunk.Best.push_back(DealBest);
        }
    });
    for (const TChunk& Chunk : Chunks) {
        Kinds.insert(Kinds.end(), Chunk.Kinds.begin(), Chunk.Kinds.end());
    }
    std::vector<TKind> Codes = Kinds;
    std::sort(Codes.begin(), Codes.end());
    Codes.erase(std::unique(Codes.begin(), Codes.end()), Codes.end());
    KindOf.reserve(Kinds.size());
    Value.reserve(Kinds.size());
    Start.reserve(Classes.size() + 1);
    Start.push_back(0);
    size_t Entry = 0;
    for (const TChunk& Chunk : Chunks) {
        for (size_t i = 0; i < Chunk.Kinds.size(); ++i) {
            KindOf.push_back(static_cast<int32_t>(
                std::lower_bound(Codes.begin(), Codes.end(), Chunk.Kinds[i]) - Codes.begin()));
            Value.push_back(Chunk.Values[i]);
        }
        for (size_t i = 0; i < Chunk.Counts.size(); ++i) {
            Entry += Chunk.Counts[i];
            Start.push_back(static_cast<uint32_t>(Entry));
        }
        Best.insert(Best.end(), Chunk.Best.begin(), Chunk.Best.end());
    }
    Kinds = std::move(Codes);
    Discard = static_cast<int32_t>(std::find(Kinds.begin(), Kinds.end(), TKind{FamDiscard}) -
                                   Kinds.begin());
    for (size_t c = 0; c < Classes.size(); ++c) {
        Weight.push_back(Classes[c].Weight);
        Deals += static_cast<TUInt128>(Classes[c].Weight);
        Optimal += static_cast<TUInt128>(Classes[c].Weight) * static_cast<uint64_t>(Best[c]);
    }
}

TStrategyCard TStrategyData::PlayOrder(const std::vector<int32_t>& Order) const {
    std::vector<int32_t> Position(Kinds.size(), -1);
    for (size_t i = 0; i < Order.size(); ++i) {
        Position[static_cast<size_t>(Order[i])] = static_cast<int32_t>(i);
    }
    TStrategyCard Card;
    Card.Deals = Deals;
    Card.Scale = Scale;
    Card.Optimal = Optimal;
    for (const int32_t Kind : Order) {
        Card.Lines.push_back({Kinds[static_cast<size_t>(Kind)], 0, 0});
    }
    for (size_t c = 0; c + 1 < Start.size(); ++c) {
        int32_t Line = std::numeric_limits<int32_t>::max();
        int64_t LineValue = 0;
        for (uint32_t e = Start[c]; e < Start[c + 1]; ++e) {
            const int32_t At = Position[static_cast<size_t>(KindOf[e])];
            if (At >= 0 && At < Line) {
                Line = At;
                LineValue = Value[e];
            }
        }
        if (Line == std::numeric_limits<int32_t>::max()) {
            throw std::invalid_argument("the card has no line for every deal");
        }
        const auto ClassWeight = static_cast<TUInt128>(Weight[c]);
        TCardLine& Picked = Card.Lines[static_cast<size_t>(Line)];
        Picked.Deals += ClassWeight;
        Picked.Returned += ClassWeight * static_cast<uint64_t>(LineValue);
        Card.Returned += ClassWeight * static_cast<uint64_t>(LineValue);
    }
    return Card;
}

TStrategyCard TStrategyData::Play(const std::vector<TKind>& Card) const {
    std::vector<int32_t> Order;
    for (const TKind Kind : Card) {
        const auto Found = std::lower_bound(Kinds.begin(), Kinds.end(), Kind);
        if (Found != Kinds.end() && *Found == Kind) {
            Order.push_back(static_cast<int32_t>(Found - Kinds.begin()));
        }
    }
    TStrategyCard Played = PlayOrder(Order);
    // A kind no deal offers is a line no deal picks; it keeps its place on the card.
    std::vector<TCardLine> Lines;
    size_t Next = 0;
    for (const TKind Kind : Card) {
        if (Next < Played.Lines.size() && Played.Lines[Next].Kind == Kind) {
            Lines.push_back(Played.Lines[Next++]);
        } else {
            Lines.push_back({Kind, 0, 0});
        }
    }
    Played.Lines = std::move(Lines);
    return Played;
}

// Local search over the order of the lines: a move takes one kind to another place on the
// card, onto it or off it. For a kind, every deal that offers it picks it or the best other
// line it offers, so the gain of every place comes from one pass over those deals. All sums
// are exact: with rounded ones, moves of no gain could seem to gain and go round for ever.
class TCardSearch {
public:
    TCardSearch(const TStrategyData& Data, int32_t Threads) : D(Data), Threads(Threads) {
        const size_t Kinds = D.Kinds.size();
        const size_t Classes = D.Weight.size();
        std::vector<size_t> Sizes(Kinds);
        for (const int32_t k : D.KindOf) {
            ++Sizes[static_cast<size_t>(k)];
        }
        Offers.resize(Kinds);
        for (size_t k = 0; k < Kinds; ++k) {
            Offers[k].reserve(Sizes[k]);
        }
        for (size_t c = 0; c < Classes; ++c) {
            for (uint32_t e = D.Start[c]; e < D.Start[c + 1]; ++e) {
                Offers[static_cast<size_t>(D.KindOf[e])].push_back(
                    {static_cast<uint32_t>(c), D.Value[e] * D.Weight[c]});
            }
        }
        Top.resize(Classes);
        Pos.assign(Kinds, -1);
        Narrower.resize(Kinds);
        for (size_t k = 0; k < Kinds; ++k) {
            for (const TKind Wide : WiderKinds(D.Kinds[k])) {
                const auto Found = std::lower_bound(D.Kinds.begin(), D.Kinds.end(), Wide);
                Narrower[static_cast<size_t>(Found - D.Kinds.begin())].push_back(
                    static_cast<int32_t>(k));
            }
        }
    }

    void SetOrder(std::vector<int32_t> NewOrder) {
        Order = std::move(NewOrder);
        Renumber();
        std::fill(Top.begin(), Top.end(), TTop{});
        Total = 0;
        for (const int32_t k : Order) {
            Add(static_cast<size_t>(k));
        }
    }
    const std::vector<int32_t>& Current() const { return Order; }
    TInt128 Returned() const { return Total; }

    // Moves while any move gains, with at most Cap lines (0: any number).
    void Improve(size_t Cap) {
        for (bool Moved = true; Moved;) {
            Moved = false;
            // Every kind's best move found at once; then each that gained is tried again as
            // the moves before it left the card.
            const auto Moves = AllMoves(Cap, false);
            for (const auto& [Gain, k] : Moves) {
                const auto [Now, Place] = BestMove(static_cast<size_t>(k), Cap);
                if (Now > 0) {
                    Move(static_cast<size_t>(k), Place);
                    Moved = true;
                }
            }
            Moved = Moved || (Cap != 0 && Order.size() >= Cap && Swap());
        }
    }

    // Puts in the line that gains the most, wherever it gains it.
    void Grow() {
        const auto Moves = AllMoves(0, true);
        if (!Moves.empty()) {
            const auto k = static_cast<size_t>(Moves.front().second);
            Move(k, BestMove(k, 0).second);
        }
    }

    // Makes the card shorter at the least loss for each line saved: takes off one line, or
    // puts in a wider line for all the lines of its kinds.
    void Shorten() {
        const auto Losses = LineLosses();
        int32_t Cheapest = -1;
        TInt128 BestLoss = 0;
        for (const auto& [k, Loss] : Losses) {
            if (Cheapest < 0 || Loss < BestLoss) {
                Cheapest = k;
                BestLoss = Loss;
            }
        }
        size_t BestSaved = 1;
        int32_t BestWider = -1;
        std::vector<int32_t> BestLines;
        for (size_t w = 0; w < Narrower.size(); ++w) {
            if (Pos[w] >= 0) {
                continue;
            }
            // Any run of its lines, in the card's order: a wide line may do for some of its
            // kinds and not for others that must stay above it.
            const std::vector<int32_t> Within = LinesWithin(w);
            for (size_t First = 0; First + 1 < Within.size(); ++First) {
                for (size_t Last = First + 1; Last < Within.size(); ++Last) {
                    const std::vector<int32_t> Lines(Within.begin() + static_cast<ptrdiff_t>(First),
                                                     Within.begin() + static_cast<ptrdiff_t>(Last) +
                                                         1);
                    const std::vector<int32_t> Before = Order;
                    const TInt128 Was = Total;
                    const bool In = Merge(w, Lines);
                    const TInt128 Lost = Was - Total;
                    const size_t Saved = Lines.size() - (In ? 1 : 0);
                    if (Lost * static_cast<TInt128>(BestSaved) <
                        BestLoss * static_cast<TInt128>(Saved)) {
                        BestLoss = Lost;
                        BestSaved = Saved;
                        BestWider = static_cast<int32_t>(w);
                        BestLines = Lines;
                    }
                    // Back as it was: the lines again in their order puts each in its place.
                    Move(w, -1);
                    for (const int32_t k : Lines) {
                        const auto At = std::find(Before.begin(), Before.end(), k) - Before.begin();
                        Move(static_cast<size_t>(k), static_cast<int32_t>(At));
                    }
                }
            }
        }
        if (BestWider < 0) {
            Move(static_cast<size_t>(Cheapest), -1);
        } else {
            Merge(static_cast<size_t>(BestWider), BestLines);
        }
    }

    // Puts in wide lines for runs of lines wherever that loses nothing.
    void MergeFree() {
        for (bool Merged = true; Merged;) {
            Merged = false;
            for (size_t w = 0; w < Narrower.size() && !Merged; ++w) {
                const std::vector<int32_t> Within =
                    Pos[w] < 0 ? LinesWithin(w) : std::vector<int32_t>{};
                for (size_t First = 0; First + 1 < Within.size() && !Merged; ++First) {
                    for (size_t Last = First + 1; Last < Within.size() && !Merged; ++Last) {
                        const std::vector<int32_t> Lines(
                            Within.begin() + static_cast<ptrdiff_t>(First),
                            Within.begin() + static_cast<ptrdiff_t>(Last) + 1);
                        const std::vector<int32_t> Before = Order;
                        const TInt128 Was = Total;
                        Merge(w, Lines);
                        Merged = Total >= Was;
                        if (!Merged) {
                            Move(w, -1);
                            for (const int32_t k : Lines) {
                                const auto At =
                                    std::find(Before.begin(), Before.end(), k) - Before.begin();
                                Move(static_cast<size_t>(k), static_cast<int32_t>(At));
                            }
                        }
                    }
                }
            }
        }
    }

    // Takes off, one at a time, every line whose loss is nothing.
    void Prune() {
        for (bool Removed = true; Removed;) {
            Removed = false;
            for (const auto& [k, Loss] : LineLosses()) {
                if (Loss <= 0) {
                    Move(static_cast<size_t>(k), -1);
                    Removed = true;
                    break;
                }
            }
        }
    }

private:
    struct TOffer {
        uint32_t Class;
        int64_t Value; // the return of the kind's hold times the class's weight
    };
    // The two first lines of the card a class offers; -1: none.
    struct TTop {
        int32_t First = -1;
        int32_t Second = -1;
        int64_t FirstValue = 0;
        int64_t SecondValue = 0;
    };

    void Renumber() {
        std::fill(Pos.begin(), Pos.end(), -1);
        for (size_t i = 0; i < Order.size(); ++i) {
            Pos[static_cast<size_t>(Order[i])] = static_cast<int32_t>(i);
        }
    }

    // Kind k has come onto the card: in the classes that offer it, it can only be one of the
    // two first lines.
    void Add(size_t k) {
        const auto Kind = static_cast<int32_t>(k);
        const int32_t At = Pos[k];
        for (const TOffer& Offer : Offers[k]) {
            TTop& T = Top[Offer.Class];
            if (T.First < 0 || At < Pos[static_cast<size_t>(T.First)]) {
                Total += Offer.Value - T.FirstValue;
                T.Second = T.First;
                T.SecondValue = T.FirstValue;
                T.First = Kind;
                T.FirstValue = Offer.Value;
            } else if (T.Second < 0 || At < Pos[static_cast<size_t>(T.Second)]) {
                T.Second = Kind;
                T.SecondValue = Offer.Value;
            }
        }
    }

    // Kind k has left the card: only where it was one of the two first is a class looked at
    // again, over all it offers.
    void Drop(size_t k) {
        const auto Kind = static_cast<int32_t>(k);
        for (const TOffer& Offer : Offers[k]) {
            const size_t c = Offer.Class;
            if (Top[c].First != Kind && Top[c].Second != Kind) {
                continue;
            }
            TTop T;
            int32_t FirstAt = std::numeric_limits<int32_t>::max();
            int32_t SecondAt = FirstAt;
            for (uint32_t e = D.Start[c]; e < D.Start[c + 1]; ++e) {
                const int32_t j = D.KindOf[e];
                const int32_t At = Pos[static_cast<size_t>(j)];
                if (At < 0 || At >= SecondAt) {
                    continue;
                }
                const int64_t Value = D.Value[e] * D.Weight[c];
                if (At < FirstAt) {
                    SecondAt = FirstAt;
                    T.Second = T.First;
                    T.SecondValue = T.FirstValue;
                    FirstAt = At;
                    T.First = j;
                    T.FirstValue = Value;
                } else {
                    SecondAt = At;
                    T.Second = j;
                    T.SecondValue = Value;
                }
            }
            Total += T.FirstValue - Top[c].FirstValue;
            Top[c] = T;
        }
    }

    void Move(size_t k, int32_t Place) {
        if (Pos[k] >= 0) {
            Order.erase(Order.begin() + Pos[k]);
            Renumber();
            Drop(k);
        }
        if (Place >= 0) {
            Order.insert(Order.begin() + Place, static_cast<int32_t>(k));
            Renumber();
            Add(k);
        }
    }

    // The best place for kind k: its gain and the line it goes before (-1: off the card).
    std::pair<TInt128, int32_t> BestMove(size_t k, size_t Cap) {
        std::vector<TInt128> Gains;
        return BestMove(k, Cap, Gains);
    }
    std::pair<TInt128, int32_t> BestMove(size_t k, size_t Cap, std::vector<TInt128>& Gains) const {
        const int32_t At = Pos[k];
        const bool On = At >= 0;
        const size_t Rest = Order.size() - (On ? 1 : 0);
        Gains.assign(Rest, 0);
        TInt128 Now = 0; // what k gains now over the best other line, where it is picked
        for (const TOffer& Offer : Offers[k]) {
            const TTop& T = Top[Offer.Class];
            const bool Picked = T.First == static_cast<int32_t>(k);
            const int32_t Other = Picked ? T.Second : T.First;
            const int64_t Over = Offer.Value - (Picked ? T.SecondValue : T.FirstValue);
            Now += Picked ? Over : 0;
            int32_t Line = Pos[static_cast<size_t>(Other)];
            Line -= On && Line > At ? 1 : 0;
            Gains[static_cast<size_t>(Line)] += Over;
        }
        TInt128 Best = On ? -Now : 0;
        int32_t Place = -1;
        if (On || Cap == 0 || Order.size() < Cap) {
            TInt128 Suffix = 0;
            for (size_t j = Rest; j-- > 0;) {
                Suffix += Gains[j];
                if (Suffix - Now > Best) {
                    Best = Suffix - Now;
                    Place = static_cast<int32_t>(j);
                }
            }
        }
        if (!On && Place < 0) {
            return {0, -1};
        }
        return {Best, Place};
    }

    // The kinds whose best move gains, the most first (ties by kind); Off: only the kinds off
    // the card, wherever they may go.
    std::vector<std::pair<TInt128, int32_t>> AllMoves(size_t Cap, bool Off) const {
        std::vector<TInt128> Gain(Offers.size());
        ParallelFor(Offers.size(), Threads, [&](size_t, size_t k) {
            if (static_cast<int32_t>(k) != D.Discard && (!Off || Pos[k] < 0)) {
                std::vector<TInt128> Gains;
                Gain[k] = BestMove(k, Cap, Gains).first;
            }
        });
        std::vector<std::pair<TInt128, int32_t>> Moves;
        for (size_t k = 0; k < Offers.size(); ++k) {
            if (Gain[k] > 0) {
                Moves.push_back({Gain[k], static_cast<int32_t>(k)});
            }
        }
        std::sort(Moves.begin(), Moves.end(), [](const auto& A, const auto& B) {
            return A.first != B.first ? A.first > B.first : A.second < B.second;
        });
        return Moves;
    }

    // What each line of the card but the last loses when it is taken off.
    std::vector<std::pair<int32_t, TInt128>> LineLosses() const {
        std::vector<TInt128> Loss(Offers.size());
        for (const TTop& T : Top) {
            Loss[static_cast<size_t>(T.First)] += T.FirstValue - T.SecondValue;
        }
        std::vector<std::pair<int32_t, TInt128>> Lines;
        for (const int32_t k : Order) {
            if (k != D.Discard) {
                Lines.push_back({k, Loss[static_cast<size_t>(k)]});
            }
        }
        return Lines;
    }

    // At the most lines: one line for another, of the few that gain most and lose least.
    bool Swap() {
        constexpr size_t Tried = 6;
        auto Losses = LineLosses();
        std::sort(Losses.begin(), Losses.end(), [](const auto& A, const auto& B) {
            return A.second != B.second ? A.second < B.second : A.first < B.first;
        });
        Losses.resize(std::min(Losses.size(), Tried));
        auto Gains = AllMoves(0, true);
        Gains.resize(std::min(Gains.size(), Tried));
        for (const auto& [Gain, In] : Gains) {
            for (const auto& [Out, Loss] : Losses) {
                if (Gain <= Loss) {
                    continue;
                }
                const TInt128 Was = Total;
                const int32_t OutAt = Pos[static_cast<size_t>(Out)];
                Move(static_cast<size_t>(Out), -1);
                const int32_t Place = BestMove(static_cast<size_t>(In), 0).second;
                if (Place >= 0) {
                    Move(static_cast<size_t>(In), Place);
                }
                if (Total > Was) {
                    return true;
                }
                Move(static_cast<size_t>(In), -1);
                Move(static_cast<size_t>(Out), OutAt);
            }
        }
        return false;
    }

    // The card's lines that wider kind w takes in, in their order.
    std::vector<int32_t> LinesWithin(size_t w) const {
        std::vector<int32_t> Lines;
        for (const int32_t k : Order) {
            const auto& Of = Narrower[w];
            if (std::find(Of.begin(), Of.end(), k) != Of.end()) {
                Lines.push_back(k);
            }
        }
        return Lines;
    }

    // Puts w in for the lines, at its best place; false when no place gains.
    bool Merge(size_t w, const std::vector<int32_t>& Lines) {
        for (const int32_t k : Lines) {
            Move(static_cast<size_t>(k), -1);
        }
        const int32_t Place = BestMove(w, 0).second;
        if (Place >= 0) {
            Move(w, Place);
        }
        return Place >= 0;
    }

    const TStrategyData& D;
    int32_t Threads;
    std::vector<std::vector<TOffer>> Offers;    // by kind
    std::vector<TTop> Top;                      // by class
    std::vector<int32_t> Pos;                   // by kind: its line, -1 off the card
    std::vector<int32_t> Order;                 // the card
    std::vector<std::vector<int32_t>> Narrower; // by kind: the kinds it is wider than
    TInt128 Total = 0;                          // what the card returns, over the scale
};

TStrategyCard TStrategyData::Make(std::optional<int32_t> MaxLines,
                                  const TProgress& Progress) const {
    const auto Report = [&](uint64_t Done) {
        if (Progress) {
            Progress(Done, 100);
        }
    };
    // A first order: the kinds the best holds fall in, by the average return where they are best.
    std::vector<double> Sum(Kinds.size());
    std::vector<double> BestWeight(Kinds.size());
    for (size_t c = 0; c + 1 < Start.size(); ++c) {
        for (uint32_t e = Start[c]; e < Start[c + 1]; ++e) {
            if (Value[e] == Best[c]) {
                const auto k = static_cast<size_t>(KindOf[e]);
                Sum[k] += static_cast<double>(Weight[c]) * static_cast<double>(Value[e]);
                BestWeight[k] += static_cast<double>(Weight[c]);
                break;
            }
        }
    }
    std::vector<int32_t> Order;
    for (size_t k = 0; k < Kinds.size(); ++k) {
        if (BestWeight[k] > 0 && static_cast<int32_t>(k) != Discard) {
            Order.push_back(static_cast<int32_t>(k));
        }
    }
    std::stable_sort(Order.begin(), Order.end(), [&](int32_t A, int32_t B) {
        return Sum[static_cast<size_t>(A)] / BestWeight[static_cast<size_t>(A)] >
               Sum[static_cast<size_t>(B)] / BestWeight[static_cast<size_t>(B)];
    });
    Order.push_back(Discard);
    TCardSearch Search(*this, Threads);
    Search.SetOrder(Order);
    Report(5);
    Search.Improve(0);
    Search.Prune();
    Report(30);
    // Fewer lines, one at a time, each card searched again; the best card of at most so many
    // lines is then the best found at that count or below, so more lines never return less.
    // Also from one line up, a line at a time: the widest lines come first that way.
    struct TFound {
        std::vector<int32_t> Order;
        TInt128 Returned;
    };
    std::vector<TFound> Found{{Search.Current(), Search.Returned()}};
    const size_t Full = Search.Current().size();
    while (Search.Current().size() > 1) {
        const size_t Lines = Search.Current().size() - 1;
        Search.Shorten();
        Search.Improve(Lines);
        Search.Prune();
        Found.push_back({Search.Current(), Search.Returned()});
        Report(30 + 35 * (Full - Lines) / Full);
    }
    Search.SetOrder({Discard});
    for (size_t Lines = 2; Lines <= Full; ++Lines) {
        Search.Grow();
        Search.Improve(Lines);
        Search.Prune();
        Found.push_back({Search.Current(), Search.Returned()});
        Report(65 + 34 * Lines / Full);
    }
    // As on a printed card, the last line, to discard everything, is not counted: it is what
    // is left when no line fits.
    const size_t Most = MaxLines ? static_cast<size_t>(*MaxLines) : Full;
    const TFound* Chosen = nullptr;
    for (const TFound& Card : Found) {
        const bool Fits = Card.Order.size() - 1 <= Most || !MaxLines;
        const bool Better =
            !Chosen || Card.Returned > Chosen->Returned ||
            (Card.Returned == Chosen->Returned && Card.Order.size() < Chosen->Order.size());
        if (Fits && Better) {
            Chosen = &Card;
        }
    }
    if (!MaxLines) {
        // No count to keep to: the best card found may take more lines where they gain.
        Search.SetOrder(Chosen->Order);
        Search.Improve(0);
        Search.Prune();
        Search.MergeFree();
        Report(100);
        return PlayOrder(Search.Current());
    }
    Report(100);
    return PlayOrder(Chosen->Order);
}
