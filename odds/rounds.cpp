#include "odds/rounds.h"
#include "odds/parallel.h"
#include "odds/round.h"

#include "cards/cards.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <random>
#include <stdexcept>
#include <utility>

namespace {

TBigUInt BigOf(int64_t Value) {
    return TBigUInt(static_cast<uint64_t>(Value));
}

int64_t PaySumOf(const TCounts& Counts, const TPayTable& Pays) {
    int64_t Sum = 0;
    for (size_t c = 0; c < CategoryCount; ++c) {
        Sum += Counts[c] * Pays[c];
    }
    return Sum;
}

int32_t DrawnBy(uint32_t Mask) {
    return 5 - std::popcount(Mask);
}

TFraction Reduced(TFraction Value) {
    const TBigUInt Divisor = Gcd(Value.Numerator, Value.Denominator);
    if (Divisor.IsZero()) {
        return {0, 1};
    }
    return {TBigUInt::DivMod(Value.Numerator, Divisor).first,
            TBigUInt::DivMod(Value.Denominator, Divisor).first};
}

TFraction Plus(const TFraction& A, const TFraction& B) {
    return {A.Numerator * B.Denominator + B.Numerator * A.Denominator,
            A.Denominator * B.Denominator};
}

TBigUInt Lcm(const TBigUInt& A, const TBigUInt& B) {
    return TBigUInt::DivMod(A, Gcd(A, B)).first * B;
}

// A deal as the table shows it, ascending: after a reshuffle in the deal it may hold a card
// more often than the packs do. Its runs of equal cards, and of each the copies the packs hold.
struct TRuns {
    int32_t Count = 0;
    std::array<int32_t, 5> Type{};
    std::array<int32_t, 5> Start{};
    std::array<int32_t, 5> Copies{};
    std::array<int32_t, 5> Within{};
    uint32_t WithinMask = 0; // the first Within[j] positions of each run
    bool Whole() const { return WithinMask == 31; }
};

TRuns RunsOf(const TDeal& Sorted, int32_t Packs) {
    TRuns Runs;
    for (int32_t i = 0; i < 5; ++i) {
        if (i == 0 || Sorted[size_t(i)] != Sorted[size_t(i - 1)]) {
            Runs.Type[size_t(Runs.Count)] = Sorted[size_t(i)];
            Runs.Start[size_t(Runs.Count)] = i;
            ++Runs.Count;
        }
        const auto Run = static_cast<size_t>(Runs.Count - 1);
        if (++Runs.Copies[Run] <= Packs) {
            ++Runs.Within[Run];
            Runs.WithinMask |= 1u << i;
        }
    }
    return Runs;
}

// The mask over the deal that holds X[j] copies of each run, its first ones.
uint32_t RunMask(const TRuns& Runs, const std::array<int32_t, 5>& X) {
    uint32_t Mask = 0;
    for (size_t j = 0; j < size_t(Runs.Count); ++j) {
        Mask |= ((1u << X[j]) - 1) << Runs.Start[j];
    }
    return Mask;
}

// The copies of each run that Mask holds.
std::array<int32_t, 5> RunCounts(const TRuns& Runs, uint32_t Mask) {
    std::array<int32_t, 5> X{};
    for (size_t j = 0; j < size_t(Runs.Count); ++j) {
        const uint32_t Run = ((1u << Runs.Copies[j]) - 1) << Runs.Start[j];
        X[j] = std::popcount(Mask & Run);
    }
    return X;
}

// The holds of a shown deal drawing from the packs less its cards, each taken out at most as
// often as the packs hold it: what a player who takes the deck for fresh expects.
struct TShownHolds {
    TRuns Runs;
    TPool Rest{};
    int32_t RestSize = 0;
    // By mask within the runs' first copies: the pay sum of keeping those cards and drawing
    // the others from Rest, by inclusion and exclusion over the tables of the whole packs.
    std::array<int64_t, 32> WithinPays{};
};

TShownHolds ShownHolds(const TDeal& Sorted, int32_t Packs, const TGameOdds& Odds,
                       const TPayTable& Pays) {
    TShownHolds Shown;
    Shown.Runs = RunsOf(Sorted, Packs);
    Shown.Rest = FullPool(Packs);
    std::vector<int32_t> Within;
    std::array<int32_t, 5> Position{}; // of each card within, in the deal
    for (int32_t i = 0; i < 5; ++i) {
        if ((Shown.Runs.WithinMask >> i & 1) != 0) {
            Position[Within.size()] = i;
            Within.push_back(Sorted[size_t(i)]);
            --Shown.Rest[size_t(Sorted[size_t(i)])];
        }
    }
    Shown.RestSize = PoolSize(Shown.Rest);
    // Five cards the tables know, made up with cards not in the deal at all; the entries of
    // the made-up cards' subsets go unused.
    TDeal Five{};
    std::array<int32_t, 5> At{}; // of each card within, in Five
    std::vector<int32_t> Cards = Within;
    for (int32_t t = 0; Cards.size() < 5; ++t) {
        if (std::find(Sorted.begin(), Sorted.end(), t) == Sorted.end()) {
            Cards.push_back(t);
        }
    }
    std::sort(Cards.begin(), Cards.end());
    std::copy(Cards.begin(), Cards.end(), Five.begin());
    for (size_t w = 0, i = 0; w < Within.size(); ++w) {
        while (Five[i] != Within[w]) {
            ++i;
        }
        At[w] = static_cast<int32_t>(i++);
    }
    const TSubsetCounts Counts = Odds.SubsetCounts(Five);
    const auto Size = static_cast<uint32_t>(Within.size());
    std::array<int64_t, 32> Pay{};
    for (uint32_t x = 0; x < (1u << Size); ++x) {
        uint32_t InFive = 0;
        for (uint32_t w = 0; w < Size; ++w) {
            InFive |= (x >> w & 1) << At[w];
        }
        Pay[x] = PaySumOf(Counts[InFive], Pays);
    }
    for (uint32_t Bit = 1; Bit < (1u << Size); Bit <<= 1) {
        for (uint32_t x = 0; x < (1u << Size); ++x) {
            if ((x & Bit) == 0) {
                Pay[x] -= Pay[x | Bit];
            }
        }
    }
    for (uint32_t x = 0; x < (1u << Size); ++x) {
        uint32_t Mask = 0;
        for (uint32_t w = 0; w < Size; ++w) {
            Mask |= (x >> w & 1) << Position[w];
        }
        Shown.WithinPays[Mask] = Pay[x];
    }
    return Shown;
}

// The pay sum of keeping X[j] copies of each run and drawing the rest from Rest.
int64_t KeptPays(const TShownHolds& Shown, const std::array<int32_t, 5>& X,
                 const TCategoryLookup& Lookup, const TPayTable& Pays) {
    const TRuns& Runs = Shown.Runs;
    bool Within = true;
    std::vector<int32_t> Held;
    for (size_t j = 0; j < size_t(Runs.Count); ++j) {
        Within = Within && X[j] <= Runs.Within[j];
        Held.insert(Held.end(), size_t(X[j]), Runs.Type[j]);
    }
    return Within ? Shown.WithinPays[RunMask(Runs, X)]
                  : PaySumOf(HandsDrawnTo(Held, Shown.Rest, Lookup), Pays);
}

uint32_t BestShownHold(const TShownHolds& Shown, const TCategoryLookup& Lookup,
                       const TPayTable& Pays) {
    THold Best;
    for (uint32_t m = 0; m < 32; ++m) {
        THold Hold;
        Hold.Mask = m;
        Hold.PaySum = KeptPays(Shown, RunCounts(Shown.Runs, m), Lookup, Pays);
        Hold.Draws = Choose(Shown.RestSize, DrawnBy(m));
        if (m == 0 || HoldBefore(Hold, Best)) {
            Best = Hold;
        }
    }
    return Best.Mask;
}

// Sums by the cards drawn, each the pay sums of the deals that draw so many over their
// common count of draws, and the deals' weights.
struct TLeftSums {
    std::array<std::array<TUInt128, 6>, 6> Pays{}; // by cards left, by cards drawn
    std::array<TUInt128, 6> Weight{};              // by cards drawn
};

struct TBackSums {
    std::array<std::array<TUInt128, 6>, 6> Pays{}; // by cards back, by cards drawn
    std::array<TUInt128, 6> Stands{};              // by cards back: the deals that draw none
};

// Ascending ranks of one suit's cards in a deal that may hold a card up to Most times.
struct TSuitPattern {
    std::array<int32_t, 5> Ranks{};
    int32_t Size = 0;
};

struct TSuitPatterns {
    // The largest first, then by their ranks, so that equal ones lie together.
    std::vector<TSuitPattern> All;
    std::array<size_t, 6> FirstOfSize{}; // the first of each size or smaller
};

TSuitPatterns SuitPatterns(int32_t Most) {
    std::vector<TSuitPattern> All;
    TSuitPattern Pattern;
    const auto Fill = [&](auto& Self, int32_t From) -> void {
        All.push_back(Pattern);
        if (Pattern.Size == 5) {
            return;
        }
        for (int32_t r = From; r < 13; ++r) {
            int32_t Same = 0;
            while (Same < Pattern.Size && Pattern.Ranks[size_t(Pattern.Size - 1 - Same)] == r) {
                ++Same;
            }
            if (Same < Most) {
                Pattern.Ranks[size_t(Pattern.Size++)] = r;
                Self(Self, r);
                Pattern.Ranks[size_t(--Pattern.Size)] = 0;
            }
        }
    };
    Fill(Fill, 0);
    std::sort(All.begin(), All.end(), [](const TSuitPattern& A, const TSuitPattern& B) {
        return A.Size != B.Size ? A.Size > B.Size : A.Ranks > B.Ranks;
    });
    TSuitPatterns Patterns{All, {}};
    for (int32_t n = 0; n <= 5; ++n) {
        Patterns.FirstOfSize[size_t(n)] = static_cast<size_t>(
            std::find_if(All.begin(), All.end(),
                         [n](const TSuitPattern& Pattern) { return Pattern.Size <= n; }) -
            All.begin());
    }
    return Patterns;
}

// Calls Visit(Deal, Renamings) for one deal of each class of deals that differ only by a
// renaming of suits, with the number of distinct deals in the class: suit 0 takes pattern
// First, the others patterns that come no earlier, as many cards as make five.
template <typename TVisit>
void ForEachShownClass(const TSuitPatterns& Suits, size_t First, TVisit&& Visit) {
    const std::vector<TSuitPattern>& Patterns = Suits.All;
    std::array<size_t, 4> Chosen{First};
    const auto Pick = [&](auto& Self, size_t Suit, int32_t Left) -> void {
        if (Suit == 4) {
            if (Left != 0) {
                return;
            }
            TDeal Deal{};
            size_t Count = 0;
            int64_t Fixing = 1; // renamings that fix the deal: they permute equal patterns
            int64_t Equal = 1;
            for (size_t s = 0; s < 4; ++s) {
                const TSuitPattern& Own = Patterns[Chosen[s]];
                for (int32_t i = 0; i < Own.Size; ++i) {
                    Deal[Count++] = Own.Ranks[size_t(i)] * 4 + static_cast<int32_t>(s);
                }
                Equal = s > 0 && Chosen[s] == Chosen[s - 1] ? Equal + 1 : 1;
                Fixing *= Equal;
            }
            std::sort(Deal.begin(), Deal.end());
            Visit(std::as_const(Deal), 24 / Fixing);
            return;
        }
        const auto Later = static_cast<int32_t>(4 - Suit);
        for (size_t i = std::max(Chosen[Suit - 1], Suits.FirstOfSize[size_t(Left)]);
             i < Patterns.size(); ++i) {
            const int32_t Size = Patterns[i].Size;
            if (Size * Later < Left) {
                break; // no pattern after it is larger
            }
            Chosen[Suit] = i;
            Self(Self, Suit + 1, Left - Size);
        }
    };
    Pick(Pick, 1, 5 - Patterns[First].Size);
}

// t quantile for a two-sided 95% interval.
double StudentT(int64_t Freedom) {
    static constexpr std::array<double, 30> Table{
        12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
        2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
        2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    if (Freedom <= 30) {
        return Table[size_t(Freedom - 1)];
    }
    // The Cornish-Fisher expansion about the normal quantile.
    const double Normal = 1.959963985;
    const auto Degrees = static_cast<double>(Freedom);
    return Normal + (std::pow(Normal, 3) + Normal) / (4 * Degrees) +
           (5 * std::pow(Normal, 5) + 16 * std::pow(Normal, 3) + 3 * Normal) /
               (96 * Degrees * Degrees);
}

// Items done out of Total, shown through Progress by the calling thread (ParallelFor's 0) at
// most once a percent, and at the end.
class TItemsDone {
public:
    TItemsDone(const TProgress& Progress, uint64_t Total) : Progress(Progress), Total(Total) {}
    void Add(size_t Thread) {
        const uint64_t Now = ++Done;
        if (Thread == 0 && Progress && Now < Total && Now * 100 / Total > Shown) {
            Shown = Now * 100 / Total;
            Progress(Now, Total);
        }
    }
    void Finish() const {
        if (Progress) {
            Progress(Total, Total);
        }
    }

private:
    const TProgress& Progress;
    uint64_t Total;
    std::atomic<uint64_t> Done{0};
    uint64_t Shown = 0; // the calling thread's alone
};

// What one game of simulated rounds gives.
struct TPlayed {
    double Return = 0; // the rounds' returns per unit bet added up
    int64_t Rounds = 0;
    int64_t InDeal = 0;
    int64_t InDraw = 0;
    int64_t Own = 0;
};

} // namespace

struct TRounds::TState {
    TGameOdds Odds;
    TCategoryLookup Lookup;
    TKindContext Context;
};

TRounds::TRounds(TRoundsSetting Setting)
    : Setting(std::move(Setting)),
      State(new TState{TGameOdds(this->Setting.Packs, this->Setting.Rules, this->Setting.Threads,
                                 this->Setting.Pays),
                       TCategoryLookup(this->Setting.Rules),
                       KindContext(this->Setting.Rules, this->Setting.Pays)}) {}

TRounds::~TRounds() = default;

uint32_t TRounds::Hold(const TDeal& Sorted) const {
    return HoldBy(Setting.Play, Sorted);
}

uint32_t TRounds::HoldBy(TPlay Play, const TDeal& Sorted) const {
    if (Play == TPlay::Card) {
        // The one place the card is read.
        return PickByCard(Setting.Card, Sorted, State->Context).Mask;
    }
    if (Play != TPlay::Fresh) {
        throw std::logic_error("the hold depends on the other hands");
    }
    if (RunsOf(Sorted, Setting.Packs).Whole()) {
        return State->Odds.BestHold(Sorted).Mask;
    }
    const TShownHolds Shown = ShownHolds(Sorted, Setting.Packs, State->Odds, Setting.Pays);
    return BestShownHold(Shown, State->Lookup, Setting.Pays);
}

TRoundParts TRounds::Parts(const TProgress& Progress) const {
    const int32_t Packs = Setting.Packs;
    const int32_t Size = 52 * Packs;
    const TPayTable& Pays = Setting.Pays;
    const TCategoryLookup& Lookup = State->Lookup;
    const int32_t Threads = std::max(Setting.Threads, 1);
    const std::vector<TDealClass> Classes = DealClasses(Packs);
    const TSuitPatterns Patterns = SuitPatterns(2 * Packs);
    // Suit 0's pattern has at least two cards, or the deal could not make five.
    const size_t Firsts = Patterns.FirstOfSize[1];
    constexpr size_t Chunk = 256;
    const size_t LeftItems = (Classes.size() + Chunk - 1) / Chunk;
    const size_t Total = LeftItems + Firsts;
    std::vector<TLeftSums> LeftSums(static_cast<size_t>(Threads));
    std::vector<TBackSums> BackSums(static_cast<size_t>(Threads));
    TItemsDone Done(Progress, Total);
    ParallelFor(Total, Threads, [&](size_t Thread, size_t Item) {
        if (Item < LeftItems) {
            // A hand dealt whole, with each count of cards left before the reshuffle.
            TLeftSums& Sums = LeftSums[Thread];
            const size_t End = std::min(Classes.size(), (Item + 1) * Chunk);
            for (size_t c = Item * Chunk; c < End; ++c) {
                const TDealClass& Class = Classes[c];
                const uint32_t Mask = Hold(Class.Deal);
                TPool Rest = FullPool(Packs);
                for (const int32_t t : Class.Deal) {
                    --Rest[size_t(t)];
                }
                const auto ByLeft =
                    HoldByCardsLeft(Class.Deal, Mask, Rest, Packs, Lookup, Setting.Pays);
                const auto Drawn = size_t(DrawnBy(Mask));
                const auto Weight = static_cast<TUInt128>(Class.Weight);
                for (size_t r = 0; r <= 5; ++r) {
                    Sums.Pays[r][Drawn] += Weight * static_cast<uint64_t>(ByLeft[r].PaySum);
                }
                Sums.Weight[Drawn] += Weight;
            }
        } else {
            // Hands dealt across a reshuffle: the first k cards from the old deck, the others
            // from the new one, both whole packs, so the deal may hold a card more often than
            // the packs. The deck it draws from is the packs less the cards of the new deck.
            TBackSums& Sums = BackSums[Thread];
            ForEachShownClass(Patterns, Item - LeftItems, [&](const TDeal& Deal, int64_t Orbit) {
                const uint32_t Mask = Hold(Deal);
                const auto Drawn = DrawnBy(Mask);
                const TShownHolds Shown = ShownHolds(Deal, Packs, State->Odds, Pays);
                const TRuns& Runs = Shown.Runs;
                const auto Kept = RunCounts(Runs, Mask);
                // The pay sum of drawing S[j] more copies of each run besides the kept ones,
                // and the others from Rest, by S in base 3 (at most two copies come back).
                std::array<int64_t, 243> Again{};
                std::array<bool, 243> Known{};
                const auto AgainPays = [&](const std::array<int32_t, 5>& S) {
                    size_t Key = 0;
                    std::array<int32_t, 5> X{};
                    for (size_t j = 0; j < size_t(Runs.Count); ++j) {
                        Key = Key * 3 + size_t(S[j]);
                        X[j] = Kept[j] + S[j];
                    }
                    if (!Known[Key]) {
                        Known[Key] = true;
                        Again[Key] = KeptPays(Shown, X, Lookup, Pays);
                    }
                    return Again[Key];
                };
                // Each run's copies split into old ones, dealt before the reshuffle, and New
                // ones; of the old, Back are in the deck again: the packs' copies less the new
                // ones, at most.
                std::array<int32_t, 5> Back{};
                std::array<int32_t, 5> S{};
                const auto Split = [&](auto& Self, size_t j, int32_t Old, TUInt128 Ways) -> void {
                    if (j == size_t(Runs.Count)) {
                        // Every draw: S[i] of the Back[i] copies, the others from Rest.
                        TUInt128 Value = 0;
                        const auto Draw = [&](auto& Next, size_t i, int32_t Left,
                                              int64_t Choices) -> void {
                            if (i == size_t(Runs.Count)) {
                                Value += static_cast<TUInt128>(Choices) *
                                         static_cast<uint64_t>(AgainPays(S));
                                return;
                            }
                            for (S[i] = 0; S[i] <= Back[i] && S[i] <= Left; ++S[i]) {
                                Next(Next, i + 1, Left - S[i], Choices * Choose(Back[i], S[i]));
                            }
                            S[i] = 0;
                        };
                        Draw(Draw, 0, Drawn, 1);
                        const auto Weight = static_cast<TUInt128>(Orbit) * Ways;
                        Sums.Pays[size_t(Old)][size_t(Drawn)] += Weight * Value;
                        Sums.Stands[size_t(Old)] += Drawn == 0 ? Weight : 0;
                        return;
                    }
                    const int32_t Copies = Runs.Copies[j];
                    for (int32_t o = std::max(0, Copies - Packs); o <= std::min(Copies, Packs);
                         ++o) {
                        const int32_t New = Copies - o;
                        Back[j] = Runs.Within[j] - New;
                        Self(Self, j + 1, Old + o,
                             Ways * static_cast<uint64_t>(Choose(Packs, o) * Choose(Packs, New)));
                    }
                };
                Split(Split, 0, 0, 1);
            });
        }
        Done.Add(Thread);
    });
    Done.Finish();
    TLeftSums Left;
    TBackSums Back;
    for (size_t t = 0; t < size_t(Threads); ++t) {
        for (size_t i = 0; i <= 5; ++i) {
            for (size_t d = 0; d <= 5; ++d) {
                Left.Pays[i][d] += LeftSums[t].Pays[i][d];
                Back.Pays[i][d] += BackSums[t].Pays[i][d];
            }
            Left.Weight[i] += LeftSums[t].Weight[i];
            Back.Stands[i] += BackSums[t].Stands[i];
        }
    }
    // Each sum over its count of draws, added up over the cards drawn.
    const auto Over = [](const std::array<TUInt128, 6>& Sums, const std::array<int64_t, 6>& Draws,
                         const TBigUInt& Whole) {
        TFraction Sum{0, 1};
        for (size_t d = 0; d <= 5; ++d) {
            Sum = Plus(Sum, {TBigUInt(Sums[d]), BigOf(Draws[d])});
        }
        return Reduced({Sum.Numerator, Sum.Denominator * Whole});
    };
    TRoundParts Parts;
    TBigUInt Deals = 0;
    for (size_t d = 0; d <= 5; ++d) {
        Deals = Deals + TBigUInt(Left.Weight[d]);
    }
    for (int32_t r = 0; r <= 5; ++r) {
        std::array<int64_t, 6> Draws{};
        for (int32_t d = 0; d <= 5; ++d) {
            const int32_t Before = std::min(d, r);
            Draws[size_t(d)] = Choose(Size - 5, Before) * Choose(Size, d - Before);
        }
        Parts.Left[size_t(r)] = Over(Left.Pays[size_t(r)], Draws, Deals);
        Parts.Draws[size_t(r)] = Reduced({TBigUInt(Left.Weight[size_t(r)]), Deals});
    }
    for (int32_t k = 0; k <= 5; ++k) {
        std::array<int64_t, 6> Draws{};
        for (int32_t d = 0; d <= 5; ++d) {
            Draws[size_t(d)] = Choose(Size - 5 + k, d);
        }
        const TBigUInt Whole = BigOf(Choose(Size, k)) * BigOf(Choose(Size, 5 - k));
        Parts.Back[size_t(k)] = Over(Back.Pays[size_t(k)], Draws, Whole);
        Parts.BackStands[size_t(k)] = Reduced({TBigUInt(Back.Stands[size_t(k)]), Whole});
    }
    return Parts;
}

TComputedRow TRounds::Row(const TRoundParts& Parts, int32_t Hands, int32_t Packs) {
    const int32_t Size = 52 * Packs;
    const auto H = static_cast<size_t>(Hands);
    // Every part over one denominator, and the chances of drawing so many over another.
    TBigUInt Common = 1;
    for (size_t i = 0; i <= 5; ++i) {
        Common = Lcm(Lcm(Common, Parts.Left[i].Denominator), Parts.Back[i].Denominator);
    }
    const auto Scaled = [&](const TFraction& Value) {
        return Value.Numerator * TBigUInt::DivMod(Common, Value.Denominator).first;
    };
    TBigUInt All = 1;
    for (const TFraction& Chance : Parts.Draws) {
        All = Lcm(All, Chance.Denominator);
    }
    std::array<TBigUInt, 6> Ways; // of drawing so many, out of All
    for (size_t d = 0; d <= 5; ++d) {
        Ways[d] =
            Parts.Draws[d].Numerator * TBigUInt::DivMod(All, Parts.Draws[d].Denominator).first;
    }
    // Ways[B] of the hands before drawing B in all, out of All^h, and of drawing more than r.
    std::vector<std::vector<TBigUInt>> Before(H + 1);
    Before[0] = {1};
    for (size_t h = 1; h <= H; ++h) {
        Before[h].assign(5 * h + 1, 0);
        for (size_t b = 0; b < Before[h - 1].size(); ++b) {
            for (size_t d = 0; d <= 5; ++d) {
                Before[h][b + d] = Before[h][b + d] + Before[h - 1][b] * Ways[d];
            }
        }
    }
    std::array<TBigUInt, 6> More; // of drawing more than r, out of All
    for (size_t r = 0; r <= 5; ++r) {
        for (size_t d = r + 1; d <= 5; ++d) {
            More[r] = More[r] + Ways[d];
        }
    }
    std::vector<TBigUInt> Power(H + 1, 1);
    for (size_t h = 1; h <= H; ++h) {
        Power[h] = Power[h - 1] * All;
    }
    // Every start of the round in the deck, 1 to Size cards left, alike: how often each part
    // comes, the hands' chances over All^(H - 1).
    std::array<TBigUInt, 6> AtLeft;
    std::array<int64_t, 6> AtBack{};
    TBigUInt Draw = 0; // out of All^H
    TBigUInt Own = 0;  // out of All^H, hands dealt whole
    std::array<int64_t, 6> BackCount{};
    for (int32_t Cards = 1; Cards <= Size; ++Cards) {
        const int32_t AfterDeal = Cards - 5 * Hands;
        if (AfterDeal < 0) {
            for (int32_t h = 0; h < Hands; ++h) {
                const int32_t k = std::clamp(Cards - 5 * h, 0, 5);
                ++AtBack[size_t(k)];
                ++BackCount[size_t(k)];
            }
            continue;
        }
        for (size_t h = 0; h < H; ++h) {
            for (size_t b = 0; b < Before[h].size(); ++b) {
                const auto r = static_cast<size_t>(std::clamp(AfterDeal - int32_t(b), 0, 5));
                const TBigUInt Chance = Before[h][b] * Power[H - 1 - h];
                AtLeft[r] = AtLeft[r] + Chance;
                Own = Own + Chance * More[r];
            }
        }
        for (size_t b = size_t(AfterDeal) + 1; b < Before[H].size(); ++b) {
            Draw = Draw + Before[H][b];
        }
    }
    TBigUInt Sum = 0;
    for (size_t i = 0; i <= 5; ++i) {
        Sum = Sum + Scaled(Parts.Left[i]) * AtLeft[i] +
              Scaled(Parts.Back[i]) * BigOf(AtBack[i]) * Power[H - 1];
    }
    const TBigUInt Rows = BigOf(int64_t{Hands} * Size);
    TComputedRow Row;
    Row.Hands = Hands;
    Row.Return = {Sum, Common * Power[H - 1] * Rows};
    Row.InDeal = {BigOf(5 * Hands - 1), BigOf(Size)};
    Row.InDraw = {Draw, Power[H] * BigOf(Size)};
    // Hands with cards back draw from a deck holding them unless they draw nothing.
    TFraction Owned{Own, Power[H]};
    for (size_t k = 1; k <= 5; ++k) {
        const TFraction& Stands = Parts.BackStands[k];
        Owned = Plus(Owned, {BigOf(BackCount[k]) * (Stands.Denominator - Stands.Numerator),
                             Stands.Denominator});
    }
    Row.Own = {Owned.Numerator, Owned.Denominator * Rows};
    return Row;
}

std::vector<TRounds::TScoredHand> TRounds::PlayRound(TPlay Play, const std::vector<TDeal>& Deals,
                                                     const TPool& Unseen, int32_t Left,
                                                     bool Score) const {
    const int32_t Packs = Setting.Packs;
    const TPayTable& Pays = Setting.Pays;
    const TCategoryLookup& Lookup = State->Lookup;
    const size_t H = Deals.size();
    const auto Hands = static_cast<int32_t>(H);
    std::vector<TScoredHand> Scored(H);
    std::vector<THold> Known; // the holds' returns given what the counting player knows
    const auto WithHand = [](TPool Pool, const TDeal& Deal) {
        for (const int32_t t : Deal) {
            ++Pool[size_t(t)];
        }
        return Pool;
    };
    if (Play == TPlay::Fresh || Play == TPlay::Card) {
        for (size_t h = 0; h < H; ++h) {
            Scored[h].Mask = HoldBy(Play, Deals[h]);
        }
    } else if (Play == TPlay::Seen) {
        // The other hands out of the deck, each card at most as often as the packs hold it.
        TPool Seen = FullPool(Packs);
        for (const TDeal& Deal : Deals) {
            for (const int32_t t : Deal) {
                Seen[size_t(t)] = std::max(Seen[size_t(t)] - 1, 0);
            }
        }
        for (size_t h = 0; h < H; ++h) {
            Scored[h].Mask = AnalyzeDeal(Deals[h], WithHand(Seen, Deals[h]), Lookup, Pays)[0].Mask;
        }
    } else if (Left >= 5 * Hands) {
        // No draw can reach the reshuffle: each hand's best hold for the cards unseen.
        for (size_t h = 0; h < H; ++h) {
            Known.push_back(AnalyzeDeal(Deals[h], WithHand(Unseen, Deals[h]), Lookup, Pays)[0]);
        }
    } else {
        std::vector<THoldsByLeft> Holds(H);
        for (size_t h = 0; h < H; ++h) {
            if (Left >= 5 * static_cast<int32_t>(h + 1)) {
                // The hands before it cannot draw so many that this one meets the reshuffle:
                // every count left is as many as it draws.
                for (const THold& Hold :
                     AnalyzeDeal(Deals[h], WithHand(Unseen, Deals[h]), Lookup, Pays)) {
                    for (auto& ByMask : Holds[h]) {
                        ByMask[Hold.Mask] = Hold;
                    }
                }
            } else {
                Holds[h] = HoldsByCardsLeft(Deals[h], Unseen, Packs, Lookup, Pays);
            }
        }
        for (const TRoundHand& Hand : PlanHolds(Deals, Holds, Left).Hands) {
            Known.push_back(Hand.Hold);
        }
    }
    for (size_t h = 0; h < Known.size(); ++h) {
        Scored[h] = {Known[h].Mask, double(Known[h].PaySum) / double(Known[h].Draws)};
    }
    if (!Score || !Known.empty()) {
        return Scored;
    }
    // The cards drawn for the hands before are unknown, their number is not.
    const int32_t UnseenCards = PoolSize(Unseen);
    int32_t Before = 0;
    for (size_t h = 0; h < H; ++h) {
        const uint32_t Mask = Scored[h].Mask;
        const int32_t Drawn = DrawnBy(Mask);
        const int32_t Remaining = Left - Before;
        if (Remaining >= Drawn) {
            const auto Counts = HandsDrawnTo(HeldCards(Deals[h], Mask), Unseen, Lookup);
            Scored[h].Return = double(PaySumOf(Counts, Pays)) / double(Choose(UnseenCards, Drawn));
        } else {
            const THold Hold = HoldByCardsLeft(Deals[h], Mask, Unseen, Packs, Lookup,
                                               Pays)[size_t(std::max(Remaining, 0))];
            Scored[h].Return = double(Hold.PaySum) / double(Hold.Draws);
        }
        Before += Drawn;
    }
    return Scored;
}

std::vector<TSimulatedRow> TRounds::Simulate(const std::vector<TRequest>& Requests, uint32_t Seed,
                                             const TProgress& Progress) const {
    const int32_t Packs = Setting.Packs;
    const int32_t Size = 52 * Packs;
    // Each row's first game among all.
    std::vector<size_t> FirstGame{0};
    for (const TRequest& Request : Requests) {
        if (Request.Rounds < 1 || Request.Hands < 1 || Request.Hands > 5) {
            throw std::invalid_argument("a simulation plays one round or more of 1 to 5 hands");
        }
        FirstGame.push_back(FirstGame.back() +
                            size_t((Request.Rounds + GameRounds - 1) / GameRounds));
    }
    // Long enough for the count at a round's start to have moved round the pack: the rounds'
    // lengths vary by some Hands cards a round, so it takes about Size^2 / Hands rounds.
    const auto Warmup = [&](int32_t Hands) {
        return (int64_t{4} * Size * Size + 10 * Hands - 1) / (10 * Hands);
    };

    // One round from where the deck stands, its holds by Play.
    const auto Round = [&](TCardDeck& Deck, int32_t& Pos, TRandom& Random, int32_t Hands,
                           TPlay Play, TPlayed* Played) {
        const auto H = static_cast<size_t>(Hands);
        std::vector<TDeal> Deals(H);
        std::array<int32_t, 5> Back{}; // cards dealt before a reshuffle in the deal, by hand
        bool InDeal = false;
        for (size_t h = 0; h < H; ++h) {
            for (size_t c = 0; c < 5; ++c) {
                // A reshuffle before the round's first card is none in the deal: no card of
                // the table goes back.
                if (Pos == Size - 1 && h + c > 0) {
                    InDeal = true;
                    std::fill(Back.begin(), Back.begin() + std::ptrdiff_t(h), 5);
                    Back[h] = static_cast<int32_t>(c);
                }
                Pos = NextCard(Deck, Pos, Random);
                Deals[h][c] = CardType(Deck[size_t(Pos)]);
            }
            std::sort(Deals[h].begin(), Deals[h].end());
        }
        // What a player who keeps count knows: the cards not drawn since the last shuffle.
        TPool Unseen{};
        for (int32_t i = Pos + 1; i < Size; ++i) {
            ++Unseen[size_t(CardType(Deck[size_t(i)]))];
        }
        const int32_t Left = Size - 1 - Pos;
        const std::vector<TScoredHand> Scored =
            PlayRound(Play, Deals, Unseen, Left, Played != nullptr);
        if (Played != nullptr) {
            double Return = 0;
            int32_t Before = 0;
            for (size_t h = 0; h < H; ++h) {
                const int32_t Drawn = DrawnBy(Scored[h].Mask);
                Return += Scored[h].Return;
                Played->Own += Drawn > 0 && (Left - Before < Drawn || Back[h] > 0) ? 1 : 0;
                Before += Drawn;
            }
            Played->Return += Return / Hands;
            ++Played->Rounds;
            Played->InDeal += InDeal ? 1 : 0;
        }
        // The draw, hand by hand: only how many cards each takes moves the deck.
        bool InDraw = false;
        for (const TScoredHand& Hand : Scored) {
            for (int32_t i = DrawnBy(Hand.Mask); i > 0; --i) {
                InDraw = InDraw || Pos == Size - 1;
                Pos = NextCard(Deck, Pos, Random);
            }
        }
        if (Played != nullptr) {
            Played->InDraw += InDraw ? 1 : 0;
        }
    };

    const size_t Items = FirstGame.back();
    std::vector<TPlayed> Results(Items);
    TItemsDone Done(Progress, Items);
    ParallelFor(Items, Setting.Threads, [&](size_t Thread, size_t Item) {
        const auto Row = static_cast<size_t>(
            std::upper_bound(FirstGame.begin(), FirstGame.end(), Item) - FirstGame.begin() - 1);
        const int32_t Hands = Requests[Row].Hands;
        const auto Game = static_cast<int64_t>(Item - FirstGame[Row]);
        const int64_t Rounds = Requests[Row].Rounds;
        // Each game a generator of its own, from the seed, its hands and its number.
        std::seed_seq Seeds{Seed, static_cast<uint32_t>(Hands), static_cast<uint32_t>(Game),
                            static_cast<uint32_t>(Game >> 32)};
        TRandom Random(Seeds);
        TCardDeck Deck;
        BuildDeck(Deck, Size);
        ShuffleDeck(Deck, Random);
        int32_t Pos = -1;
        for (int64_t i = Warmup(Hands); i > 0; --i) {
            Round(Deck, Pos, Random, Hands, TPlay::Fresh, nullptr);
        }
        TPlayed& Played = Results[Item];
        for (int64_t i = std::min(GameRounds, Rounds - Game * GameRounds); i > 0; --i) {
            Round(Deck, Pos, Random, Hands, Setting.Play, &Played);
        }
        Done.Add(Thread);
    });
    Done.Finish();
    std::vector<TSimulatedRow> Rows;
    for (size_t Row = 0; Row < Requests.size(); ++Row) {
        TSimulatedRow Out;
        Out.Hands = Requests[Row].Hands;
        const auto Games = static_cast<int64_t>(FirstGame[Row + 1] - FirstGame[Row]);
        Out.Games = Games;
        Out.Warmup = Warmup(Out.Hands);
        double Sum = 0;
        for (int64_t g = 0; g < Games; ++g) {
            const TPlayed& Played = Results[FirstGame[Row] + size_t(g)];
            Sum += Played.Return;
            Out.Rounds += Played.Rounds;
            Out.InDeal += Played.InDeal;
            Out.InDraw += Played.InDraw;
            Out.Own += Played.Own;
        }
        const auto All = static_cast<double>(Out.Rounds);
        Out.Return = Sum / All;
        if (Games > 1) {
            // The games are independent; the rounds within one are not quite.
            double Spread = 0;
            for (int64_t g = 0; g < Games; ++g) {
                const TPlayed& Played = Results[FirstGame[Row] + size_t(g)];
                const double Weight = double(Played.Rounds) / All;
                const double Mean = Played.Return / double(Played.Rounds);
                Spread += Weight * Weight * (Mean - Out.Return) * (Mean - Out.Return);
            }
            Out.HalfWidth =
                StudentT(Games - 1) * std::sqrt(Spread * double(Games) / double(Games - 1));
        }
        Rows.push_back(Out);
    }
    return Rows;
}
