#include "odds/parallel.h"
#include "odds/strategy.h"

#include <algorithm>
#include <limits>

namespace {

__extension__ using TInt128 = __int128;

// What a card loses by breaking a dealt royal flush, straight flush or four of a kind that
// its best hold keeps: more than any card can return, so that the search keeps them all.
constexpr TInt128 BreakCost = TInt128{1} << 100;

} // namespace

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
                    {static_cast<uint32_t>(c), Breaks(c, e), Lowest(e) * D.Weight[c]});
            }
        }
        Top.resize(Classes);
        Pos.assign(Kinds, -1);
        Narrower.resize(Kinds);
        for (size_t k = 0; k < Kinds; ++k) {
            for (const TKind& Wide : WiderKinds(D.Kinds[k])) {
                const auto Found = std::lower_bound(D.Kinds.begin(), D.Kinds.end(), Wide);
                // A wide line that no deal offers stays off the card.
                if (Found != D.Kinds.end() && *Found == Wide) {
                    Narrower[static_cast<size_t>(Found - D.Kinds.begin())].push_back(
                        static_cast<int32_t>(k));
                }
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
            for (const std::vector<int32_t>& Lines : Runs(w)) {
                const TTrial Trial = TryMerge(w, Lines, false);
                const size_t Saved = Lines.size() - (Trial.In ? 1 : 0);
                if (Trial.Lost * static_cast<TInt128>(BestSaved) <
                    BestLoss * static_cast<TInt128>(Saved)) {
                    BestLoss = Trial.Lost;
                    BestSaved = Saved;
                    BestWider = static_cast<int32_t>(w);
                    BestLines = Lines;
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
                if (Pos[w] >= 0) {
                    continue;
                }
                for (const std::vector<int32_t>& Lines : Runs(w)) {
                    if (TryMerge(w, Lines, true).Lost <= 0) {
                        Merged = true;
                        break;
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
        bool Breaks;   // a made hand that the class's best hold keeps
        int64_t Value; // the return of the line's hold times the class's weight
    };
    static TInt128 Net(int64_t Value, bool Breaks) { return Value - (Breaks ? BreakCost : 0); }
    static TInt128 Net(const TOffer& Offer) { return Net(Offer.Value, Offer.Breaks); }
    // The two first lines of the card a class offers; -1: none.
    struct TTop {
        int32_t First = -1;
        int32_t Second = -1;
        int64_t FirstValue = 0;
        int64_t SecondValue = 0;
        bool FirstBreaks = false;
        bool SecondBreaks = false;

        TInt128 FirstNet() const { return Net(FirstValue, FirstBreaks); }
        TInt128 SecondNet() const { return Net(SecondValue, SecondBreaks); }
        void SetFirst(int32_t Kind, int64_t Value, bool Breaks) {
            Second = First;
            SecondValue = FirstValue;
            SecondBreaks = FirstBreaks;
            First = Kind;
            FirstValue = Value;
            FirstBreaks = Breaks;
        }
        void SetSecond(int32_t Kind, int64_t Value, bool Breaks) {
            Second = Kind;
            SecondValue = Value;
            SecondBreaks = Breaks;
        }
    };

    // The search plays every line by the lowest rule; the card then takes the better one.
    int64_t Lowest(uint32_t e) const { return D.Value[0][e]; }
    bool Breaks(size_t c, uint32_t e) const { return D.MustKeep[c] && Lowest(e) < D.Best[c]; }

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
                Total += Net(Offer) - T.FirstNet();
                T.SetFirst(Kind, Offer.Value, Offer.Breaks);
            } else if (T.Second < 0 || At < Pos[static_cast<size_t>(T.Second)]) {
                T.SetSecond(Kind, Offer.Value, Offer.Breaks);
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
            const bool MustKeep = D.MustKeep[c];
            for (uint32_t e = D.Start[c]; e < D.Start[c + 1]; ++e) {
                const int32_t j = D.KindOf[e];
                const int32_t At = Pos[static_cast<size_t>(j)];
                if (At < 0 || At >= SecondAt) {
                    continue;
                }
                const int64_t Value = Lowest(e) * D.Weight[c];
                const bool Broken = MustKeep && Lowest(e) < D.Best[c];
                if (At < FirstAt) {
                    SecondAt = FirstAt;
                    FirstAt = At;
                    T.SetFirst(j, Value, Broken);
                } else {
                    SecondAt = At;
                    T.SetSecond(j, Value, Broken);
                }
            }
            Total += T.FirstNet() - Top[c].FirstNet();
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
            const TInt128 Over = Net(Offer) - (Picked ? T.SecondNet() : T.FirstNet());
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
            Loss[static_cast<size_t>(T.First)] += T.FirstNet() - T.SecondNet();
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
                Save({Out, In});
                Move(static_cast<size_t>(Out), -1);
                const int32_t Place = BestMove(static_cast<size_t>(In), 0).second;
                if (Place >= 0) {
                    Move(static_cast<size_t>(In), Place);
                }
                if (Total > Saved.Total) {
                    return true;
                }
                Restore();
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

    // Every run of the card's lines that wide kind w takes in, in the card's order: a wide
    // line may do for some of its kinds and not for others that must stay above it.
    std::vector<std::vector<int32_t>> Runs(size_t w) const {
        const std::vector<int32_t> Within = LinesWithin(w);
        std::vector<std::vector<int32_t>> Runs;
        for (size_t First = 0; First + 1 < Within.size(); ++First) {
            for (size_t Last = First + 1; Last < Within.size(); ++Last) {
                Runs.emplace_back(Within.begin() + static_cast<ptrdiff_t>(First),
                                  Within.begin() + static_cast<ptrdiff_t>(Last) + 1);
            }
        }
        return Runs;
    }

    struct TTrial {
        bool In;      // whether w went on the card
        TInt128 Lost; // what the card returns less with it
    };
    // Puts w in for the lines at its best place; then the card is put back as it was, unless
    // Keep and the card loses nothing by it.
    TTrial TryMerge(size_t w, const std::vector<int32_t>& Lines, bool Keep) {
        std::vector<int32_t> Moved = Lines;
        Moved.push_back(static_cast<int32_t>(w));
        Save(Moved);
        const bool In = Merge(w, Lines);
        const TTrial Trial{In, Saved.Total - Total};
        if (!Keep || Trial.Lost > 0) {
            Restore();
        }
        return Trial;
    }

    // Keeps the card, and the classes that offer the kinds about to move, which alone can
    // change; Restore puts them back at once, where moving the kinds back would look again
    // at every line of many classes.
    void Save(const std::vector<int32_t>& Kinds) {
        Saved.Order = Order;
        Saved.Total = Total;
        Saved.Tops.clear();
        for (const int32_t k : Kinds) {
            for (const TOffer& Offer : Offers[static_cast<size_t>(k)]) {
                Saved.Tops.emplace_back(Offer.Class, Top[Offer.Class]);
            }
        }
    }
    void Restore() {
        Order = Saved.Order;
        Renumber();
        // A class kept twice: the first is as it was.
        for (auto It = Saved.Tops.rbegin(); It != Saved.Tops.rend(); ++It) {
            Top[It->first] = It->second;
        }
        Total = Saved.Total;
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
    struct TSaved {
        std::vector<int32_t> Order;
        TInt128 Total = 0;
        std::vector<std::pair<uint32_t, TTop>> Tops; // by class, as they were
    } Saved;
};

TStrategyCard TStrategyData::Make(std::optional<int32_t> MaxLines,
                                  const TProgress& Progress) const {
    return MakeCards({MaxLines}, Progress).front();
}

std::vector<TStrategyCard>
TStrategyData::MakeCards(const std::vector<std::optional<int32_t>>& MaxLines,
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
            if (Value[0][e] == Best[c]) {
                const auto k = static_cast<size_t>(KindOf[e]);
                Sum[k] += static_cast<double>(Weight[c]) * static_cast<double>(Value[0][e]);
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
    // Cards longer than any asked for are not needed.
    size_t Longest = Full;
    if (std::all_of(MaxLines.begin(), MaxLines.end(), [](const auto& Lines) { return Lines; })) {
        Longest = 1;
        for (const std::optional<int32_t> Lines : MaxLines) {
            Longest = std::max(Longest, std::min(Full, static_cast<size_t>(*Lines) + 1));
        }
    }
    Search.SetOrder({Discard});
    for (size_t Lines = 2; Lines <= Longest; ++Lines) {
        Search.Grow();
        Search.Improve(Lines);
        Search.Prune();
        Found.push_back({Search.Current(), Search.Returned()});
        Report(65 + 34 * Lines / Full);
    }
    // As on a printed card, the last line, to discard everything, is not counted: it is what
    // is left when no line fits.
    std::vector<TStrategyCard> Cards;
    for (const std::optional<int32_t> Lines : MaxLines) {
        const size_t Most = Lines ? static_cast<size_t>(*Lines) : Full;
        const TFound* Chosen = nullptr;
        for (const TFound& Card : Found) {
            const bool Fits = Card.Order.size() - 1 <= Most || !Lines;
            const bool Better =
                !Chosen || Card.Returned > Chosen->Returned ||
                (Card.Returned == Chosen->Returned && Card.Order.size() < Chosen->Order.size());
            if (Fits && Better) {
                Chosen = &Card;
            }
        }
        if (!Lines) {
            // No count to keep to: the best card found may take more lines where they gain.
            Search.SetOrder(Chosen->Order);
            Search.Improve(0);
            Search.Prune();
            Search.MergeFree();
            Cards.push_back(Finish(Search.Current()));
        } else {
            Cards.push_back(Finish(Chosen->Order));
        }
    }
    Report(100);
    return Cards;
}
