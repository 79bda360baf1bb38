/*
 * Turns the exact returns of five-card deals into figures for a strategy card, an ordered list of
 * lines read from the top. The constructor tabulates, class by class, the kinds of hold on offer
 * and what the hold kept by either tie rule returns. PlayOrder then plays a card against that
 * table without touching the odds again, and Play, ReadingDown and Finish are built on it. Returns
 * are integers over one common Scale, so sums and comparisons stay exact. The table must be
 * complete before a card is played, and the playing methods are const and leave it unchanged.
 */
#include "odds/strategy.h"
#include "odds/parallel.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace {

// The place in this array is the index used for tie rules throughout: 0 is the lowest, 1 the
// highest. PlayOrder and Finish write the same mapping out by hand, so a change of order here must
// be made there too.
constexpr std::array<TTie, 2> Ties{TTie::Lowest, TTie::Highest};

// What a deal offers of one line: for each tie rule, the hold it keeps.
struct TOffered {
    uint32_t Code = 0;
    std::array<THoldOrder, 2> Order;
    std::array<int64_t, 2> Value{};
    // The first hold met with the ranks of the one kept, and whether another of those ranks
    // returns differently.
    std::array<int64_t, 2> OfRanks{};
    std::array<bool, 2> SuitTie{};

    // Takes the second and later holds of a line; the first one seeds the entry when it is
    // created. The two rules are tracked apart, since a hold may replace the one kept under one
    // rule and not under the other.
    void Offer(const THoldOrder& Hold, int64_t HoldValue) {
        for (size_t t = 0; t < 2; ++t) {
            const bool SameRanks = Hold.Ranks == Order[t].Ranks;
            // For holds of the same ranks worth 40, 40 and 36, the first sets OfRanks to 40 and
            // the third raises the flag, whichever of them ends up kept.
            SuitTie[t] = SuitTie[t] || (SameRanks && HoldValue != OfRanks[t]);
            if (KeptBefore(Hold, Order[t], Ties[t])) {
                // New ranks take over, so differences among the former ranks no longer matter and
                // the comparison restarts from this hold. With the same ranks the flag has to
                // survive the replacement.
                if (!SameRanks) {
                    OfRanks[t] = HoldValue;
                    SuitTie[t] = false;
                }
                Order[t] = Hold;
                Value[t] = HoldValue;
            }
        }
    }
};

} // namespace

// Building from the iterator pair cuts each TCardLine down to its TLine part and keeps the order.
std::vector<TLine> LinesOf(const TStrategyCard& Card) {
    return {Card.Lines.begin(), Card.Lines.end()};
}

// Works in two stages: the chunks are filled in parallel with raw kind codes, then one thread
// numbers the distinct codes densely and appends the chunks to the flat arrays.
TStrategyData::TStrategyData(const TGameOdds& Odds, int32_t Packs, const TPayTable& Pays,
                             const TKindContext& Context, int32_t Threads) {
    const std::vector<TDealClass> Classes = DealClasses(Packs);
    const int32_t Left = CardsLeft(Packs);
    // The parameter hides the member of the same name, hence the explicit this.
    this->Threads = std::max(Threads, 1);
    Scale = 1;
    for (int32_t Drawn = 0; Drawn <= 5; ++Drawn) {
        // The least common multiple of the numbers of possible draws lets a hold's average pay be
        // written as a whole number. With 47 cards left Scale is 7669695, so a hold that draws
        // two, with 1081 draws, has its pay sum multiplied by 7095.
        Scale = std::lcm(Scale, Choose(Left, Drawn));
    }
    const std::array<int32_t, 3> Made{CategoryOf("Royal Flush"), CategoryOf("Straight Flush"),
                                      CategoryOf("Four of a Kind")};
    // Each chunk of classes gathers its entries apart; they are joined in order, so the data
    // does not depend on the threads.
    struct TChunk {
        std::vector<uint8_t> Counts;
        std::vector<uint32_t> Codes;
        std::vector<std::array<int64_t, 2>> Values;
        std::vector<std::array<bool, 2>> SuitTies;
        std::vector<int64_t> Best;
        std::vector<bool> MustKeep;
    };
    const size_t Size = 512;
    // Rounds up, so 1025 classes make 3 chunks, the last with a single class.
    std::vector<TChunk> Chunks((Classes.size() + Size - 1) / Size);
    ParallelFor(Chunks.size(), Threads, [&](size_t, size_t Item) {
        // A work item writes to its own chunk only, so no lock is needed. This matters for the
        // bool vectors in particular, whose neighbouring elements share memory and could not be
        // written from several threads.
        TChunk& Chunk = Chunks[Item];
        const size_t End = std::min(Classes.size(), (Item + 1) * Size);
        std::vector<TOffered> Offered;
        for (size_t c = Item * Size; c < End; ++c) {
            const TDeal& Deal = Classes[c].Deal;
            const auto Holds = HoldsFromSubsets(Odds.SubsetCounts(Deal), Left, Pays);
            Offered.clear();
            int64_t DealBest = 0;
            // The mask runs through the 32 subsets of the five cards, from 0 to 31, where 31 holds
            // the whole deal.
            for (uint32_t m = 0; m < 32; ++m) {
                const TKind Kind = HoldKind(HeldCards(Deal, m), Context);
                const int64_t HoldValue = Holds[m].PaySum * (Scale / Holds[m].Draws);
                const THoldOrder Order = HoldOrder(Deal, m);
                DealBest = std::max(DealBest, HoldValue);
                std::vector<TKind> Lines = WiderKinds(Kind);
                // A hold counts for its own kind and also for the wider kinds that include it, so
                // one hold can feed several entries of the deal.
                Lines.insert(Lines.begin(), Kind);
                for (const TKind& Line : Lines) {
                    const uint32_t Code = Line.Code();
                    const auto Found =
                        std::find_if(Offered.begin(), Offered.end(),
                                     [&](const TOffered& Each) { return Each.Code == Code; });
                    if (Found == Offered.end()) {
                        // Both rules start from this hold, so Offer always has a real hold to
                        // compare with.
                        Offered.push_back(
                            {Code, {Order, Order}, {HoldValue, HoldValue}, {HoldValue, HoldValue}});
                    } else {
                        Found->Offer(Order, HoldValue);
                    }
                }
            }
            for (const TOffered& Each : Offered) {
                Chunk.Codes.push_back(Each.Code);
                Chunk.Values.push_back(Each.Value);
                Chunk.SuitTies.push_back(Each.SuitTie);
            }
            // The count is kept in a byte, so a deal may offer at most 255 different lines; the
            // entry ranges in Start are summed from these counts.
            Chunk.Counts.push_back(static_cast<uint8_t>(Offered.size()));
            Chunk.Best.push_back(DealBest);
            TRanks Ranks{};
            for (size_t i = 0; i < 5; ++i) {
                // Card types run four to a rank: type 50 is rank 12, suit 2. The ranks are copied
                // in the deal's order, which therefore has to be the sorted one the lookup
                // expects.
                Ranks[i] = Deal[i] / 4;
            }
            const bool Flush = std::all_of(Deal.begin(), Deal.end(),
                                           [&](int32_t Type) { return Type % 4 == Deal[0] % 4; });
            const int32_t Category = Context.Lookup.BySortedRanks(Ranks, Flush);
            const int64_t Whole = Holds[31].PaySum * (Scale / Holds[31].Draws);
            // Equality is enough: another hold that returns just as much as keeping all five cards
            // does not clear the flag.
            Chunk.MustKeep.push_back(std::find(Made.begin(), Made.end(), Category) != Made.end() &&
                                     Whole == DealBest);
        }
    });
    std::vector<uint32_t> Codes;
    for (const TChunk& Chunk : Chunks) {
        Codes.insert(Codes.end(), Chunk.Codes.begin(), Chunk.Codes.end());
    }
    // Taken before duplicates are removed, because it sizes the per-entry arrays and not the list
    // of kinds.
    const size_t Entries = Codes.size();
    std::sort(Codes.begin(), Codes.end());
    Codes.erase(std::unique(Codes.begin(), Codes.end()), Codes.end());
    for (const uint32_t Code : Codes) {
        // A kind's dense index is its place among the sorted codes. Play searches Kinds by
        // bisection, so this order must agree with the ordering of TKind.
        Kinds.push_back(*TKind::FromCode(Code));
    }
    KindOf.reserve(Entries);
    for (size_t t = 0; t < 2; ++t) {
        Value[t].reserve(Entries);
        SuitTie[t].reserve(Entries);
    }
    Start.reserve(Classes.size() + 1);
    // Holds one element more than there are classes: counts of 3 and 2 give 0, 3, 5, so the second
    // class owns entries 3 and 4.
    Start.push_back(0);
    size_t Entry = 0;
    for (const TChunk& Chunk : Chunks) {
        for (size_t i = 0; i < Chunk.Codes.size(); ++i) {
            KindOf.push_back(static_cast<int32_t>(
                std::lower_bound(Codes.begin(), Codes.end(), Chunk.Codes[i]) - Codes.begin()));
            for (size_t t = 0; t < 2; ++t) {
                Value[t].push_back(Chunk.Values[i][t]);
                SuitTie[t].push_back(Chunk.SuitTies[i][t]);
            }
        }
        for (const uint8_t Count : Chunk.Counts) {
            Entry += Count;
            Start.push_back(static_cast<uint32_t>(Entry));
        }
        Best.insert(Best.end(), Chunk.Best.begin(), Chunk.Best.end());
        MustKeep.insert(MustKeep.end(), Chunk.MustKeep.begin(), Chunk.MustKeep.end());
    }
    Discard = static_cast<int32_t>(std::find(Kinds.begin(), Kinds.end(), TKind{}) - Kinds.begin());
    for (size_t c = 0; c < Classes.size(); ++c) {
        Weight.push_back(Classes[c].Weight);
        Deals += static_cast<TUInt128>(Classes[c].Weight);
        // Widened before multiplying, so that the product is formed in 128 bits.
        Optimal += static_cast<TUInt128>(Classes[c].Weight) * static_cast<uint64_t>(Best[c]);
    }
}

// Gives each class to the line nearest the top among those it offers, then adds its weighted
// return there. Rules must run parallel to Order, and a class that offers none of the lines makes
// it throw.
TStrategyData::TPlayed TStrategyData::PlayOrder(const std::vector<int32_t>& Order,
                                                const std::vector<TTie>& Rules) const {
    // -1 marks the kinds that are not on the card.
    std::vector<int32_t> Position(Kinds.size(), -1);
    for (size_t i = 0; i < Order.size(); ++i) {
        Position[static_cast<size_t>(Order[i])] = static_cast<int32_t>(i);
    }
    TPlayed Played;
    TStrategyCard& Card = Played.Card;
    Card.Deals = Deals;
    Card.Scale = Scale;
    Card.Optimal = Optimal;
    for (size_t i = 0; i < Order.size(); ++i) {
        Card.Lines.push_back({{Kinds[static_cast<size_t>(Order[i])], Rules[i]}});
    }
    Played.Other.resize(Order.size());
    for (size_t c = 0; c + 1 < Start.size(); ++c) {
        int32_t Line = std::numeric_limits<int32_t>::max();
        uint32_t Entry = 0;
        for (uint32_t e = Start[c]; e < Start[c + 1]; ++e) {
            const int32_t At = Position[static_cast<size_t>(KindOf[e])];
            if (At >= 0 && At < Line) {
                Line = At;
                Entry = e;
            }
        }
        if (Line == std::numeric_limits<int32_t>::max()) {
            throw std::invalid_argument("the card has no line for every deal");
        }
        const size_t Rule = Rules[static_cast<size_t>(Line)] == TTie::Lowest ? 0 : 1;
        const auto ClassWeight = static_cast<TUInt128>(Weight[c]);
        const auto Returned = ClassWeight * static_cast<uint64_t>(Value[Rule][Entry]);
        TCardLine& Picked = Card.Lines[static_cast<size_t>(Line)];
        Picked.Deals += ClassWeight;
        Picked.Returned += Returned;
        Card.Returned += Returned;
        Card.SuitsDecide = Card.SuitsDecide || SuitTie[Rule][Entry];
        // The tie rule plays no part in which line a deal picks, so the same deals can be priced
        // by both rules in one pass, and Finish can settle each line's rule independently.
        Played.Other[static_cast<size_t>(Line)] +=
            ClassWeight * static_cast<uint64_t>(Value[1 - Rule][Entry]);
    }
    return Played;
}

// Returns positions within Order, not kind indexes. Swapping lines that no deal offers together
// changes no deal's pick, so the figures from one play hold for the whole reordering.
std::vector<int32_t> TStrategyData::ReadingDown(const std::vector<int32_t>& Order,
                                                const std::vector<TTie>& Rules) const {
    const size_t Count = Order.size();
    std::vector<int32_t> Position(Kinds.size(), -1);
    for (size_t i = 0; i < Count; ++i) {
        Position[static_cast<size_t>(Order[i])] = static_cast<int32_t>(i);
    }
    std::vector<std::vector<bool>> Meet(Count, std::vector<bool>(Count));
    std::vector<size_t> Offered;
    for (size_t c = 0; c + 1 < Start.size(); ++c) {
        Offered.clear();
        for (uint32_t e = Start[c]; e < Start[c + 1]; ++e) {
            if (const int32_t At = Position[static_cast<size_t>(KindOf[e])]; At >= 0) {
                Offered.push_back(static_cast<size_t>(At));
            }
        }
        for (const size_t i : Offered) {
            for (const size_t j : Offered) {
                Meet[i][j] = true;
            }
        }
    }
    const TStrategyCard Card = PlayOrder(Order, Rules).Card;
    // Whether line i returns more than line j, as exact fractions.
    const auto Higher = [&](size_t i, size_t j) {
        const TCardLine& A = Card.Lines[i];
        const TCardLine& B = Card.Lines[j];
        // Cross-multiplying avoids division: 30 over 10 deals beats 50 over 20, as 600 > 500. A
        // line without deals has zeros on both sides, so it neither beats another nor is beaten.
        return A.Returned * B.Deals > B.Returned * A.Deals;
    };
    std::vector<int32_t> Read;
    std::vector<bool> Placed(Count);
    while (Read.size() < Count) {
        size_t Next = Count;
        for (size_t i = 0; i < Count; ++i) {
            bool Free = !Placed[i];
            for (size_t j = 0; j < i && Free; ++j) {
                // A line waits for the earlier lines it meets. The first unplaced line is always
                // free, so every round places one and the loop ends.
                Free = Placed[j] || !Meet[i][j];
            }
            if (Free && (Next == Count || Higher(i, Next))) {
                Next = i;
            }
        }
        Placed[Next] = true;
        Read.push_back(static_cast<int32_t>(Next));
    }
    return Read;
}

TStrategyCard TStrategyData::Finish(std::vector<int32_t> Order) const {
    // Each line by the rule that returns more, the lowest where both return the same.
    std::vector<TTie> Rules(Order.size(), TTie::Lowest);
    const TPlayed ByLowest = PlayOrder(Order, Rules);
    for (size_t i = 0; i < Order.size(); ++i) {
        if (ByLowest.Other[i] > ByLowest.Card.Lines[i].Returned) {
            Rules[i] = TTie::Highest;
        }
    }
    std::vector<int32_t> Read;
    std::vector<TTie> Ties;
    for (const int32_t i : ReadingDown(Order, Rules)) {
        // ReadingDown gives positions, so kinds and rules are reordered by the same index to stay
        // paired.
        Read.push_back(Order[static_cast<size_t>(i)]);
        Ties.push_back(Rules[static_cast<size_t>(i)]);
    }
    // The card's own rule is that of most lines whose rule changes what they return, the
    // lowest on equal counts; the other lines take it, which returns the same for them.
    const TPlayed Played = PlayOrder(Read, Ties);
    std::vector<bool> Free(Read.size());
    std::array<size_t, 2> Own{};
    for (size_t i = 0; i < Read.size(); ++i) {
        Free[i] = Played.Other[i] == Played.Card.Lines[i].Returned;
        Own[Ties[i] == TTie::Lowest ? 0 : 1] += Free[i] ? 0 : 1;
    }
    // With one free line and two that need the highest rule, Own is {0, 2}, so the free line turns
    // to the highest as well.
    const TTie CardTie = Own[1] > Own[0] ? TTie::Highest : TTie::Lowest;
    for (size_t i = 0; i < Read.size(); ++i) {
        Ties[i] = Free[i] ? CardTie : Ties[i];
    }
    // Played once more because the lines' rules, and with them SuitsDecide, may have changed even
    // though the return has not.
    return PlayOrder(Read, Ties).Card;
}

TStrategyCard TStrategyData::Play(const std::vector<TLine>& Card) const {
    std::vector<int32_t> Order;
    std::vector<TTie> Rules;
    for (const TLine& Line : Card) {
        // Kinds missing from the table have no dense index, so they are left out of the play and
        // put back afterwards.
        const auto Found = std::lower_bound(Kinds.begin(), Kinds.end(), Line.Kind);
        if (Found != Kinds.end() && *Found == Line.Kind) {
            Order.push_back(static_cast<int32_t>(Found - Kinds.begin()));
            Rules.push_back(Line.Tie);
        }
    }
    TStrategyCard Played = PlayOrder(Order, Rules).Card;
    // A kind no deal offers is a line no deal picks; it keeps its place on the card.
    std::vector<TCardLine> Lines;
    size_t Next = 0;
    for (const TLine& Line : Card) {
        // The played lines are the card's lines in the same order with some left out, so one
        // cursor matches them up. An unmatched line goes back in with zero figures.
        if (Next < Played.Lines.size() && Played.Lines[Next].Kind == Line.Kind) {
            Lines.push_back(Played.Lines[Next++]);
        } else {
            Lines.push_back({Line});
        }
    }
    Played.Lines = std::move(Lines);
    return Played;
}

// Odds and data must be given the same packs and pays, since Scale is derived from the packs and
// has to fit the draws the odds count.
TStrategyCard MakeCard(const TCardSettings& Settings, int32_t Threads, const TProgress& Progress) {
    const TKindContext Context = KindContext(Settings.Rules, Settings.Pays);
    const TGameOdds Odds(Settings.Packs, Settings.Rules, Threads, Settings.Pays);
    const TStrategyData Data(Odds, Settings.Packs, Settings.Pays, Context, Threads);
    return Data.Make(Settings.Lines, Progress);
}
