#include "odds/analysis.h"
#include "odds/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <utility>

namespace {

__extension__ using TInt128 = __int128;

// C(n, k) for the multiset index: n up to 56, k up to 5.
constexpr auto IndexChoose = ChooseTable<uint32_t, 57>();
// C(n, k) for the copies of a rank in a pool: two packs hold 8, and after a reshuffle in the
// deal a hand's own cards are in the deck again besides, up to 16 in all.
constexpr auto FewChoose = ChooseTable<int64_t, 17>();

// Bits set, and the highest bit, of a five-bit mask: a table, as the build targets no
// particular processor and the library call was a tenth of the game's time.
constexpr std::array<uint8_t, 32> MaskBits = [] {
    std::array<uint8_t, 32> Bits{};
    for (size_t m = 1; m < 32; ++m) {
        Bits[m] = static_cast<uint8_t>(Bits[m >> 1] + (m & 1));
    }
    return Bits;
}();
constexpr std::array<uint8_t, 32> HighBit = [] {
    std::array<uint8_t, 32> High{};
    for (size_t m = 2; m < 32; ++m) {
        High[m] = static_cast<uint8_t>(High[m >> 1] + 1);
    }
    return High;
}();

// The draws of a hold by the cards it keeps, with one pack and with two, and what each is
// multiplied by to make the common count of the whole game, the least common multiple of all.
struct TDraws {
    std::array<int64_t, 6> Count;
    std::array<int64_t, 6> Weight;
};
constexpr std::array<TDraws, 2> DrawsOf = [] {
    constexpr auto C = ChooseTable<int64_t, CardsLeft(2) + 1>();
    std::array<TDraws, 2> Of{};
    for (size_t p = 0; p < 2; ++p) {
        const auto Left = static_cast<size_t>(CardsLeft(static_cast<int32_t>(p) + 1));
        int64_t Common = 1;
        for (size_t Held = 0; Held <= 5; ++Held) {
            Of[p].Count[Held] = C[Left][5 - Held];
            Common = std::lcm(Common, Of[p].Count[Held]);
        }
        for (size_t Held = 0; Held <= 5; ++Held) {
            Of[p].Weight[Held] = Common / Of[p].Count[Held];
        }
    }
    return Of;
}();
// A hold's pay sum is at most MostPay a draw: weighted, it leaves the five low bits free.
static_assert(std::all_of(DrawsOf.begin(), DrawsOf.end(), [](const TDraws& Draws) {
    return MostPay * Draws.Count[0] * Draws.Weight[0] < int64_t{1} << 58;
}));

// Four counts side by side, as GCC and Clang offer them for any processor: x86-64 adds four
// 32-bit lanes in one step with no particular extension.
__extension__ using TLanes = uint32_t __attribute__((vector_size(16)));
constexpr size_t LaneGroups = (CategoryCount + 3) / 4;

// One step of the inclusion and exclusion: each entry less the one that also holds Bit. Unrolled,
// with no branch left, as the game does it for every deal.
template <size_t Bit> void LessSupersets(std::array<int64_t, 32>& Sums) {
#pragma GCC unroll 32
    for (size_t m = 0; m < 32; ++m) {
        if ((m & Bit) == 0) {
            Sums[m] -= Sums[m | Bit];
        }
    }
}

// A multiset t0 <= t1 <= ... of card types maps one to one to the set {t_i + i}, which the
// combinatorial number system numbers densely: C(52 + k - 1, k) slots for size k.
uint32_t Slot(int32_t Type, size_t Position) {
    return IndexChoose[static_cast<size_t>(Type) + Position][Position + 1];
}

size_t SlotCount(size_t Size) {
    return IndexChoose[51 + Size][Size];
}

// The multisets of one size are split into items by their last type, for the threads: few
// enough that handing them out costs nothing; the largest, about a fourteenth of the work, go
// first.
size_t MultisetItems(size_t Size) {
    return Size == 0 ? 1 : 52;
}

// Visits every ascending multiset of Size card types with at most Packs copies of a type that
// ends as Item says, in the order of their slots: each item's slots are one run, so a thread
// writes its own stretch of a table and reads its neighbours' in step. The items with the
// most multisets come first, so that none is left to the end.
template <typename TVisit>
void ForEachMultiset(size_t Size, int32_t Packs, size_t Item, TVisit&& Visit) {
    TDeal Types{};
    size_t Open = Size;
    if (Size > 0) {
        Types[--Open] = static_cast<int32_t>(51 - Item);
    }
    // Position is filled below the ones above it, the lowest changing fastest.
    const auto Fill = [&](auto& Self, size_t Position) -> void {
        if (Position == 0) {
            Visit(Types);
            return;
        }
        --Position;
        const bool Full =
            Packs == 1 || (Position + 2 < Size && Types[Position + 1] == Types[Position + 2]);
        const int32_t Top = Types[Position + 1] - (Full ? 1 : 0);
        for (int32_t t = 0; t <= Top; ++t) {
            Types[Position] = t;
            Self(Self, Position);
        }
    };
    Fill(Fill, Open);
}

// Zeroed room for Count things of Size bytes, not written (see TGameOdds::TZeroed).
void* Zeroed(size_t Count, size_t Size) {
    void* Block = std::calloc(Count, Size);
    if (Block == nullptr) {
        throw std::bad_alloc();
    }
    return Block;
}

// A table by each size of multiset.
template <typename TTables> TTables ZeroedTables() {
    using T = typename TTables::value_type::element_type;
    TTables Tables;
    for (size_t k = 0; k < Tables.size(); ++k) {
        Tables[k].reset(static_cast<T*>(Zeroed(SlotCount(k), sizeof(T))));
    }
    return Tables;
}

// Sorted four ranks, by their index among the C(16, 4) multisets of ranks: the sum of a term
// for each, numbered as the multisets of card types are. Here, so that it is inlined.
constexpr size_t FourRankMultisets = 1820;
int32_t FourRankTerm(int32_t Rank, size_t Position) {
    return static_cast<int32_t>(Slot(Rank, Position));
}

// The suit that every held card has: -1 when none is held, -2 when they are mixed, so that
// no flush can come.
int32_t HeldSuit(const std::vector<int32_t>& Held) {
    int32_t Suit = Held.empty() ? -1 : Held[0] % 4;
    for (const int32_t t : Held) {
        if (t % 4 != Suit) {
            Suit = -2;
        }
    }
    return Suit;
}

// The suits a flush can come in with the held cards of HeldSuit: their first and one past
// their last, so that no draw is counted by suits that cannot matter.
std::pair<size_t, size_t> FlushSuits(int32_t Suit) {
    return Suit == -2   ? std::pair<size_t, size_t>{0, 0}
           : Suit == -1 ? std::pair<size_t, size_t>{0, 4}
                        : std::pair{static_cast<size_t>(Suit), static_cast<size_t>(Suit) + 1};
}

std::array<int32_t, 13> CardsOfRank(const TPool& Pool) {
    std::array<int32_t, 13> OfRank{};
    for (size_t t = 0; t < 52; ++t) {
        OfRank[t / 4] += Pool[t];
    }
    return OfRank;
}

// A drawn rank and how many cards of it are drawn.
struct TRankGroup {
    size_t Rank;
    size_t Same;
};
struct TRankGroups {
    std::array<TRankGroup, 5> Groups;
    size_t Count;
};

// Calls Visit(Groups, Hand) for every multiset of ranks the cards drawn to Held can have:
// the drawn ranks grouped, and the final hand's ranks sorted. The draw goes by its ranks
// alone; the callers count its suits, they do not enumerate them.
template <typename TVisit>
void ForEachDrawnRanks(const std::vector<int32_t>& Held, TVisit&& Visit) {
    const size_t Drawn = 5 - Held.size();
    std::array<int32_t, 5> Ranks{};
    const auto Fill = [&](auto& Self, size_t Position, int32_t From) -> void {
        if (Position < Drawn) {
            for (int32_t r = From; r < 13; ++r) {
                Ranks[Position] = r;
                Self(Self, Position + 1, r);
            }
            return;
        }
        TRankGroups Groups{};
        for (size_t i = 0; i < Drawn;) {
            size_t j = i;
            while (j < Drawn && Ranks[j] == Ranks[i]) {
                ++j;
            }
            Groups.Groups[Groups.Count++] = {static_cast<size_t>(Ranks[i]), j - i};
            i = j;
        }
        TRanks Hand{};
        for (size_t i = 0; i < 5; ++i) {
            Hand[i] = i < Drawn ? Ranks[i] : Held[i - Drawn] / 4;
        }
        std::sort(Hand.begin(), Hand.end());
        Visit(Groups, Hand);
    };
    Fill(Fill, 0, 0);
}

// Held (its card types, any order) and every draw of the other cards from Rest, by category.
TCounts CountsDrawn(const std::vector<int32_t>& Held, const TPool& Rest,
                    const TCategoryLookup& Lookup) {
    const int32_t Suit = HeldSuit(Held);
    const auto [FirstSuit, EndSuit] = FlushSuits(Suit);
    const auto RestOfRank = CardsOfRank(Rest);
    TCounts Counts{};
    ForEachDrawnRanks(Held, [&](const TRankGroups& Groups, const TRanks& Hand) {
        int64_t All = 1;
        std::array<int64_t, 4> OfSuit{1, 1, 1, 1}; // all of the drawn cards of that suit
        for (size_t g = 0; g < Groups.Count; ++g) {
            const auto [r, Same] = Groups.Groups[g];
            All *= FewChoose[static_cast<size_t>(RestOfRank[r])][Same];
            for (size_t s = FirstSuit; s < EndSuit; ++s) {
                OfSuit[s] *= FewChoose[static_cast<size_t>(Rest[r * 4 + s])][Same];
            }
        }
        if (All == 0) {
            return;
        }
        const int64_t OneSuit = Suit == -2   ? 0
                                : Suit == -1 ? OfSuit[0] + OfSuit[1] + OfSuit[2] + OfSuit[3]
                                             : OfSuit[static_cast<size_t>(Suit)];
        Counts[static_cast<size_t>(Lookup.BySortedRanks(Hand, true))] += OneSuit;
        Counts[static_cast<size_t>(Lookup.BySortedRanks(Hand, false))] += All - OneSuit;
    });
    return Counts;
}

// Physical hands from the pool that contain Held, by category.
TCounts CountsContaining(const std::vector<int32_t>& Held, const TPool& Pool,
                         const TCategoryLookup& Lookup) {
    TPool Rest = Pool;
    for (const int32_t t : Held) {
        --Rest[static_cast<size_t>(t)];
    }
    return CountsDrawn(Held, Rest, Lookup);
}

// Hands from Held and its draw, by category and by how many of the drawn cards come from Rest;
// the others come from the full packs, so they may repeat any card, a held one too.
using TSplitCounts = std::array<TCounts, 6>;

TSplitCounts CountsBySplit(const std::vector<int32_t>& Held, const TPool& Rest, int32_t Packs,
                           const TCategoryLookup& Lookup) {
    const int32_t Suit = HeldSuit(Held);
    const auto [FirstSuit, EndSuit] = FlushSuits(Suit);
    const auto RestOfRank = CardsOfRank(Rest);
    const auto OfType = static_cast<size_t>(Packs);
    const auto OfRank = static_cast<size_t>(4 * Packs);
    const size_t Drawn = 5 - Held.size();
    // Ways to draw by the number of cards from Rest: a polynomial, one factor per drawn rank.
    using TWays = std::array<int64_t, 6>;
    const auto Multiply = [](TWays& Ways, size_t Degree, const TWays& Factor, size_t Same) {
        TWays Product{};
        for (size_t i = 0; i <= Degree; ++i) {
            for (size_t j = 0; j <= Same; ++j) {
                Product[i + j] += Ways[i] * Factor[j];
            }
        }
        Ways = Product;
    };
    TSplitCounts Counts{};
    ForEachDrawnRanks(Held, [&](const TRankGroups& Groups, const TRanks& Hand) {
        TWays All{1};
        std::array<TWays, 4> OfSuit{TWays{1}, TWays{1}, TWays{1}, TWays{1}};
        size_t Degree = 0;
        for (size_t g = 0; g < Groups.Count; ++g) {
            const auto [r, Same] = Groups.Groups[g];
            TWays Factor{};
            for (size_t k = 0; k <= Same; ++k) {
                Factor[k] =
                    FewChoose[static_cast<size_t>(RestOfRank[r])][k] * FewChoose[OfRank][Same - k];
            }
            Multiply(All, Degree, Factor, Same);
            for (size_t s = FirstSuit; s < EndSuit; ++s) {
                for (size_t k = 0; k <= Same; ++k) {
                    Factor[k] = FewChoose[static_cast<size_t>(Rest[r * 4 + s])][k] *
                                FewChoose[OfType][Same - k];
                }
                Multiply(OfSuit[s], Degree, Factor, Same);
            }
            Degree += Same;
        }
        const auto Flush = static_cast<size_t>(Lookup.BySortedRanks(Hand, true));
        const auto Plain = static_cast<size_t>(Lookup.BySortedRanks(Hand, false));
        for (size_t a = 0; a <= Drawn; ++a) {
            const int64_t OneSuit = Suit == -2 ? 0
                                    : Suit == -1
                                        ? OfSuit[0][a] + OfSuit[1][a] + OfSuit[2][a] + OfSuit[3][a]
                                        : OfSuit[static_cast<size_t>(Suit)][a];
            Counts[a][Flush] += OneSuit;
            Counts[a][Plain] += All[a] - OneSuit;
        }
    });
    return Counts;
}

// A suit's share of a deal: its ranks, ascending, at most Packs copies of each. Keys order
// them by size, then by which ranks they hold (middle bits) and which twice (low bits).
struct TPattern {
    uint32_t Key = 0;
    size_t Size = 0;
    std::array<int32_t, 5> Ranks{};
};

TPattern WithRank(TPattern Pattern, int32_t Rank) {
    const bool Again = Pattern.Size > 0 && Pattern.Ranks[Pattern.Size - 1] == Rank;
    Pattern.Key |= 1u << (Again ? Rank : 13 + Rank);
    Pattern.Ranks[Pattern.Size++] = Rank;
    return Pattern;
}

// Calls Visit(Pattern) for every pattern of Size ranks that begins with the ranks of Start, in
// the order of their ranks from the first. They are made as they are needed: the classes are
// made on the threads, which keep no list.
template <typename TVisit>
void ForEachPattern(size_t Size, int32_t Packs, const TPattern& Start, TVisit&& Visit) {
    const auto Fill = [&](auto& Self, const TPattern& Pattern) -> void {
        if (Pattern.Size == Size) {
            TPattern Whole = Pattern;
            Whole.Key |= static_cast<uint32_t>(Size) << 26;
            Visit(std::as_const(Whole));
            return;
        }
        const size_t n = Pattern.Size;
        const int32_t From = n == 0 ? 0 : Pattern.Ranks[n - 1] + (Packs == 1 ? 1 : 0);
        for (int32_t r = From; r < 13; ++r) {
            if (n < 2 || Pattern.Ranks[n - 1] != r || Pattern.Ranks[n - 2] != r) {
                Self(Self, WithRank(Pattern, r));
            }
        }
    };
    Fill(Fill, Start);
}

// The classes are split into items by the size of suit 0's pattern, 2 to 5 (with fewer cards
// no suit after it can make up the deal), and by its first two ranks.
constexpr size_t ClassItems = 4 * 13 * 13;

// Calls Visit(Class) for one deal of every class in Item, whose suit 0 has Size cards: the
// deal whose suits' keys descend from suit 0 to suit 3, in a fixed order.
template <typename TVisit>
void ForEachClass(int32_t Packs, size_t Size, size_t Item, TVisit&& Visit) {
    const auto First = static_cast<int32_t>(Item / 13);
    const auto Second = static_cast<int32_t>(Item % 13);
    if (Second < First + (Packs == 1 ? 1 : 0)) {
        return;
    }
    std::array<const TPattern*, 4> Chosen{};
    const auto Add = [&] {
        TDealClass Class{};
        size_t Count = 0;
        int64_t Physical = 1;
        int64_t Fixing = 1; // renamings that fix the deal: they permute suits of equal keys
        int64_t Equal = 1;
        for (size_t s = 0; s < 4; ++s) {
            const TPattern& Own = *Chosen[s];
            for (size_t i = 0; i < Own.Size; ++i) {
                Class.Deal[Count++] = Own.Ranks[i] * 4 + static_cast<int32_t>(s);
                const bool Twice = (i > 0 && Own.Ranks[i] == Own.Ranks[i - 1]) ||
                                   (i + 1 < Own.Size && Own.Ranks[i] == Own.Ranks[i + 1]);
                Physical *= Twice ? 1 : Packs; // C(Packs, copies dealt)
            }
            Equal = s > 0 && Chosen[s]->Key == Chosen[s - 1]->Key ? Equal + 1 : 1;
            Fixing *= Equal;
        }
        std::sort(Class.Deal.begin(), Class.Deal.end());
        Class.Weight = 24 / Fixing * Physical;
        Visit(std::as_const(Class));
    };
    const auto Pick = [&](auto& Self, size_t Suit, int32_t Left) -> void {
        if (Suit == 4) {
            if (Left == 0) {
                Add();
            }
            return;
        }
        const auto Most = static_cast<int32_t>(Chosen[Suit - 1]->Size);
        // No suit after this one holds more than it: fewer cards could not make up the deal.
        const auto Later = static_cast<int32_t>(4 - Suit);
        for (int32_t n = std::min(Left, Most); n * Later >= Left; --n) {
            ForEachPattern(static_cast<size_t>(n), Packs, TPattern{}, [&](const TPattern& Pattern) {
                if (Pattern.Key <= Chosen[Suit - 1]->Key) {
                    Chosen[Suit] = &Pattern;
                    Self(Self, Suit + 1, Left - n);
                }
            });
        }
    };
    ForEachPattern(Size, Packs, WithRank(WithRank(TPattern{}, First), Second),
                   [&](const TPattern& Pattern) {
                       Chosen[0] = &Pattern;
                       Pick(Pick, 1, 5 - static_cast<int32_t>(Size));
                   });
}

} // namespace

int64_t Choose(int64_t N, int64_t K) {
    if (K < 0 || K > N) {
        return 0;
    }
    int64_t Result = 1;
    for (int64_t i = 1; i <= K; ++i) {
        Result = Result * (N - K + i) / i;
    }
    return Result;
}

TPool FullPool(int32_t Packs) {
    TPool Pool;
    Pool.fill(Packs);
    return Pool;
}

int32_t PoolSize(const TPool& Pool) {
    return std::accumulate(Pool.begin(), Pool.end(), 0);
}

bool HoldBefore(const THold& A, const THold& B) {
    const TInt128 Left = TInt128(A.PaySum) * B.Draws;
    const TInt128 Right = TInt128(B.PaySum) * A.Draws;
    return Left != Right ? Left > Right : A.Mask < B.Mask;
}

std::array<THold, 32> HoldsFromSubsets(const TSubsetCounts& Counts, int32_t Left,
                                       const TPayTable& Pays) {
    // Hands kept from the deal are those containing the held cards minus those that also
    // contain a discarded one: the superset Moebius transform over the five positions.
    TSubsetCounts Finals = Counts;
    for (uint32_t Bit = 1; Bit < 32; Bit <<= 1) {
        for (uint32_t m = 0; m < 32; ++m) {
            if ((m & Bit) == 0) {
                for (size_t c = 0; c < CategoryCount; ++c) {
                    Finals[m][c] -= Finals[m | Bit][c];
                }
            }
        }
    }
    std::array<THold, 32> Holds{};
    for (uint32_t m = 0; m < 32; ++m) {
        THold& Hold = Holds[m];
        Hold.Mask = m;
        Hold.Finals = Finals[m];
        Hold.Draws = Choose(Left, 5 - MaskBits[m]);
        for (size_t c = 0; c < CategoryCount; ++c) {
            Hold.PaySum += Finals[m][c] * Pays[c];
        }
    }
    return Holds;
}

std::vector<int32_t> HeldCards(const TDeal& Deal, uint32_t Mask) {
    std::vector<int32_t> Held;
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            Held.push_back(Deal[i]);
        }
    }
    return Held;
}

TSubsetCounts SubsetCountsByRanks(const TDeal& Deal, const TPool& Pool,
                                  const TCategoryLookup& Lookup) {
    TSubsetCounts Counts{};
    for (uint32_t m = 0; m < 32; ++m) {
        const std::vector<int32_t> Held = HeldCards(Deal, m);
        Counts[m] = CountsContaining(Held, Pool, Lookup);
    }
    return Counts;
}

std::array<THold, 32> AnalyzeDeal(const TDeal& Deal, const TPool& Pool,
                                  const TCategoryLookup& Lookup, const TPayTable& Pays) {
    auto Holds =
        HoldsFromSubsets(SubsetCountsByRanks(Deal, Pool, Lookup), PoolSize(Pool) - 5, Pays);
    std::sort(Holds.begin(), Holds.end(), HoldBefore);
    return Holds;
}

TCounts HandsDrawnTo(const std::vector<int32_t>& Held, const TPool& Rest,
                     const TCategoryLookup& Lookup) {
    return CountsDrawn(Held, Rest, Lookup);
}

std::array<THold, 6> HoldByCardsLeft(const TDeal& Deal, uint32_t Mask, const TPool& Rest,
                                     int32_t Packs, const TCategoryLookup& Lookup,
                                     const TPayTable& Pays) {
    const int64_t Unknown = PoolSize(Rest);
    const std::vector<int32_t> Held = HeldCards(Deal, Mask);
    const TSplitCounts Counts = CountsBySplit(Held, Rest, Packs, Lookup);
    const auto Drawn = static_cast<int64_t>(5 - Held.size());
    std::array<THold, 6> Holds{};
    for (int64_t Left = 0; Left <= 5; ++Left) {
        const int64_t FromRest = std::min(Drawn, Left);
        THold& Hold = Holds[static_cast<size_t>(Left)];
        Hold.Mask = Mask;
        Hold.Finals = Counts[static_cast<size_t>(FromRest)];
        Hold.Draws = Choose(Unknown, FromRest) * Choose(52 * Packs, Drawn - FromRest);
        for (size_t c = 0; c < CategoryCount; ++c) {
            Hold.PaySum += Hold.Finals[c] * Pays[c];
        }
    }
    return Holds;
}

THoldsByLeft HoldsByCardsLeft(const TDeal& Deal, const TPool& Rest, int32_t Packs,
                              const TCategoryLookup& Lookup, const TPayTable& Pays) {
    THoldsByLeft Holds{};
    for (uint32_t m = 0; m < 32; ++m) {
        const auto ByLeft = HoldByCardsLeft(Deal, m, Rest, Packs, Lookup, Pays);
        for (size_t Left = 0; Left <= 5; ++Left) {
            Holds[Left][m] = ByLeft[Left];
        }
    }
    return Holds;
}

TCounts Census(int32_t Packs, TRules Rules) {
    return CountsContaining({}, FullPool(Packs), TCategoryLookup(Rules));
}

std::vector<TDealClass> DealClasses(int32_t Packs) {
    // The largest suit 0 first.
    const auto Each = [Packs](const auto& Visit) {
        for (size_t Item = 0; Item < ClassItems; ++Item) {
            ForEachClass(Packs, 5 - Item / 169, Item % 169, Visit);
        }
    };
    // Counted first and then made at that size: growing the list would at times take three
    // times its room.
    size_t Found = 0;
    Each([&](const TDealClass&) { ++Found; });
    std::vector<TDealClass> Classes;
    Classes.reserve(Found);
    Each([&](const TDealClass& Class) { Classes.push_back(Class); });
    return Classes;
}

// By the four sorted ranks' index: the categories of them and a fifth of each rank, plain and
// suited, and the fifth cards by category were none of them of the four's ranks, the four of
// mixed suits (0) or of one (1). Then each of the four's own cards is one fewer of its rank to
// draw, and of its type when they share a suit.
struct TGameOdds::TFour {
    std::array<std::array<uint8_t, 2>, 13> FiveWith;
    std::array<TEntry, 2> Fifths;
};

TGameOdds::TGameOdds(int32_t Packs, TRules Rules, int32_t Threads, const TPayTable& Pays)
    : Packs(Packs), Threads(std::max(Threads, 1)), Containing(ZeroedTables<decltype(Containing)>()),
      PaySum(ZeroedTables<decltype(PaySum)>()),
      Fours(static_cast<TFour*>(Zeroed(FourRankMultisets, sizeof(TFour)))),
      Lookup(Rules, this->Threads), Pays(Pays) {
    AddFifthCards();
    for (size_t k = 4; k > 0; --k) {
        SumDown(k);
    }
}

void TGameOdds::SumPays(size_t Size, uint32_t Slot) {
    const TEntry& Entry = Containing[Size][Slot];
    int64_t Total = 0;
    for (size_t c = 0; c < CategoryCount; ++c) {
        Total += int64_t{Entry[c]} * Pays[c];
    }
    PaySum[Size][Slot] = Total; // written, not added to: a read first would fault twice
}

void TGameOdds::AddFifthCards() {
    TFour* const ByRanks = Fours.get();
    const auto OfType = static_cast<uint32_t>(Packs);
    TRanks Four{};
    for (Four[0] = 0; Four[0] < 13; ++Four[0]) {
        for (Four[1] = Four[0]; Four[1] < 13; ++Four[1]) {
            for (Four[2] = Four[1]; Four[2] < 13; ++Four[2]) {
                for (Four[3] = Four[2]; Four[3] < 13; ++Four[3]) {
                    int32_t Index = 0;
                    for (size_t i = 0; i < 4; ++i) {
                        Index += FourRankTerm(Four[i], i);
                    }
                    TFour& Of = ByRanks[static_cast<size_t>(Index)];
                    for (int32_t r = 0; r < 13; ++r) {
                        TRanks Hand = Four;
                        Hand[4] = r;
                        for (size_t i = 4; i > 0 && Hand[i - 1] > Hand[i]; --i) {
                            std::swap(Hand[i - 1], Hand[i]);
                        }
                        auto& Categories = Of.FiveWith[static_cast<size_t>(r)];
                        for (size_t f = 0; f < 2; ++f) {
                            Categories[f] =
                                static_cast<uint8_t>(Lookup.BySortedRanks(Hand, f == 1));
                        }
                        Of.Fifths[0][Categories[0]] += 4 * OfType;
                        Of.Fifths[1][Categories[0]] += 3 * OfType;
                        Of.Fifths[1][Categories[1]] += OfType;
                    }
                }
            }
        }
    }
    ParallelFor(MultisetItems(4), Threads, [&](size_t, size_t Item) {
        ForEachMultiset(4, Packs, Item, [&](const TDeal& Part) {
            uint32_t Self = 0;
            int32_t FourIndex = 0;
            for (size_t i = 0; i < 4; ++i) {
                Self += Slot(Part[i], i);
                FourIndex += FourRankTerm(Part[i] / 4, i);
            }
            const int32_t Suit = Part[0] % 4;
            const size_t OneSuit =
                Part[1] % 4 == Suit && Part[2] % 4 == Suit && Part[3] % 4 == Suit ? 1 : 0;
            const TFour& Of = ByRanks[static_cast<size_t>(FourIndex)];
            // Made here and stored whole: the table's first touch of it is a write.
            TEntry Entry = Of.Fifths[OneSuit];
            for (size_t i = 0; i < 4; ++i) {
                --Entry[Of.FiveWith[static_cast<size_t>(Part[i] / 4)][OneSuit]];
            }
            Containing[4][Self] = Entry;
            SumPays(4, Self);
        });
    });
}

void TGameOdds::SumDown(size_t Size) {
    // A hand containing T (Size - 1 cards) contains 6 - Size multisets of Size cards that
    // contain T, and a type t adds Packs - (copies of t in T) physical cards to T. Each T
    // gathers from its supersets, so the threads write apart.
    const size_t Lower = Size - 1;
    const auto& Upper = Containing[Size];
    // The smaller tables take less time than starting the threads would.
    const int32_t Workers = Size == 4 ? Threads : 1;
    ParallelFor(MultisetItems(Lower), Workers, [&](size_t, size_t Item) {
        ForEachMultiset(Lower, Packs, Item, [&](const TDeal& Part) {
            // The slot terms of T's cards before an inserted type, and after it (one further on).
            std::array<uint32_t, 6> Before{};
            std::array<uint32_t, 6> After{};
            for (size_t i = 0; i < Lower; ++i) {
                Before[i + 1] = Before[i] + Slot(Part[i], i);
            }
            for (size_t i = Lower; i-- > 0;) {
                After[i] = After[i + 1] + Slot(Part[i], i + 1);
            }
            // At most 5 times the hands of two packs: inside 32 bits.
            std::array<uint32_t, CategoryCount> Sum{};
            size_t Position = 0;
            for (int32_t t = 0; t < 52; ++t) {
                int32_t Copies = 0;
                while (Position < Lower && Part[Position] <= t) {
                    ++Copies;
                    ++Position;
                }
                if (Copies >= Packs) {
                    continue;
                }
                const auto Twice = static_cast<uint32_t>(Packs - Copies - 1); // 1 or 2 ways
                const TEntry& Source =
                    Upper[Before[Position] + Slot(t, Position) + After[Position]];
#pragma GCC unroll 16
                for (size_t c = 0; c < CategoryCount; ++c) {
                    Sum[c] += Source[c] << Twice;
                }
            }
            TEntry& Target = Containing[Lower][Before[Lower]];
            for (size_t c = 0; c < CategoryCount; ++c) {
                Target[c] = static_cast<uint32_t>(Sum[c] / (6 - Size));
            }
            SumPays(Lower, Before[Lower]);
        });
    });
}

std::array<uint32_t, 32> TGameOdds::Slots(const TDeal& SortedDeal) const {
    std::array<uint32_t, 32> Index{};
#pragma GCC unroll 32
    for (uint32_t m = 1; m < 32; ++m) {
        const uint32_t High = HighBit[m];
        const uint32_t Rest = m ^ (1u << High);
        Index[m] = Index[Rest] + Slot(SortedDeal[High], MaskBits[Rest]);
    }
    return Index;
}

int32_t TGameOdds::DealCategory(const TDeal& SortedDeal) const {
    TRanks Ranks{};
    bool Flush = true;
    for (size_t i = 0; i < 5; ++i) {
        Ranks[i] = SortedDeal[i] / 4;
        Flush = Flush && SortedDeal[i] % 4 == SortedDeal[0] % 4;
    }
    return Lookup.BySortedRanks(Ranks, Flush);
}

TSubsetCounts TGameOdds::SubsetCounts(const TDeal& SortedDeal) const {
    const auto Index = Slots(SortedDeal);
    TSubsetCounts Counts{};
    for (uint32_t m = 0; m < 31; ++m) {
        const TEntry& Entry = Containing[MaskBits[m]][Index[m]];
        std::copy(Entry.begin(), Entry.end(), Counts[m].begin());
    }
    Counts[31][static_cast<size_t>(DealCategory(SortedDeal))] = 1;
    return Counts;
}

TCounts TGameOdds::AllHands() const {
    TCounts Counts{};
    std::copy(Containing[0][0].begin(), Containing[0][0].end(), Counts.begin());
    return Counts;
}

THold TGameOdds::BestHold(const TDeal& SortedDeal) const {
    const auto Index = Slots(SortedDeal);
    const int32_t Category = DealCategory(SortedDeal);
    // The same inclusion and exclusion as HoldsFromSubsets, on the pay sums alone.
    std::array<int64_t, 32> HoldPays{};
#pragma GCC unroll 32
    for (uint32_t m = 0; m < 31; ++m) {
        HoldPays[m] = PaySum[MaskBits[m]][Index[m]];
    }
    HoldPays[31] = Pays[static_cast<size_t>(Category)];
    LessSupersets<1>(HoldPays);
    LessSupersets<2>(HoldPays);
    LessSupersets<4>(HoldPays);
    LessSupersets<8>(HoldPays);
    LessSupersets<16>(HoldPays);
    // Each pay sum weighted to the common count of draws, a whole multiple of every hold's:
    // the order of the expected pays with no division and no 128-bit product. The mask goes
    // below it, upside down, so that one maximum also takes the lower mask on a tie.
    const TDraws& Draws = DrawsOf[static_cast<size_t>(Packs - 1)];
    uint64_t Top = 0;
#pragma GCC unroll 32
    for (uint32_t m = 0; m < 32; ++m) {
        const auto Weighted = static_cast<uint64_t>(HoldPays[m] * Draws.Weight[MaskBits[m]]);
        Top = std::max(Top, Weighted << 5 | (31 - m));
    }
    THold Best;
    Best.Mask = 31 - static_cast<uint32_t>(Top & 31);
    Best.PaySum = HoldPays[Best.Mask];
    Best.Draws = Draws.Count[MaskBits[Best.Mask]];
    // The final categories of that hold alone: over the supersets of its mask. The sum is a
    // count of draws, well inside 32 bits, so it is exact even where a partial sum wraps.
    const uint32_t Free = 31u ^ Best.Mask;
    std::array<TLanes, LaneGroups> Finals{};
    const auto Own = static_cast<size_t>(Category);
    Finals[Own / 4][Own % 4] = MaskBits[Free] % 2 == 0 ? 1 : ~0u; // the deal itself
    for (uint32_t Extra = Free; Extra != 0;) {
        Extra = (Extra - 1) & Free;
        const uint32_t m = Best.Mask | Extra;
        const uint32_t Negate = MaskBits[Extra] % 2 == 0 ? 0 : ~0u;
        const TEntry& Entry = Containing[MaskBits[m]][Index[m]];
        std::array<TLanes, LaneGroups> Counts{};
        std::memcpy(Counts.data(), Entry.data(), sizeof Entry);
        for (size_t g = 0; g < LaneGroups; ++g) {
            Finals[g] += (Counts[g] ^ Negate) - Negate;
        }
    }
    for (size_t c = 0; c < CategoryCount; ++c) {
        Best.Finals[c] = Finals[c / 4][c % 4];
    }
    return Best;
}

TGameResult TGameOdds::Game(const TProgress& Progress) const {
    TGameResult Result;
    Result.Deals = Choose(52 * Packs, 5);
    Result.Scale = 1;
    for (int32_t Drawn = 0; Drawn <= 5; ++Drawn) {
        Result.Scale = std::lcm(Result.Scale, Choose(CardsLeft(Packs), Drawn));
    }
    // Each item's sums are added under a lock: a list of sums by thread would be one more
    // allocation after the threads have started, when they may have taken what memory is left.
    std::mutex SumsLock;
    const auto Total = static_cast<uint64_t>(ClassItems);
    std::atomic<uint64_t> Done{0};
    ParallelFor(ClassItems, Threads, [&](size_t Thread, size_t Item) {
        std::array<TUInt128, CategoryCount> Sum{};
        int64_t Classes = 0;
        // The smallest suit 0 first: it leaves the most classes to the other suits.
        ForEachClass(Packs, 2 + Item / 169, Item % 169, [&](const TDealClass& Class) {
            const THold Best = BestHold(Class.Deal);
            const int64_t Weight = Class.Weight * (Result.Scale / Best.Draws);
            for (size_t c = 0; c < CategoryCount; ++c) {
                Sum[c] += TUInt128(static_cast<uint64_t>(Weight * Best.Finals[c]));
            }
            ++Classes;
        });
        {
            const std::lock_guard Lock(SumsLock);
            for (size_t c = 0; c < CategoryCount; ++c) {
                Result.Finals[c] += Sum[c];
            }
            Result.Classes += Classes;
        }
        const uint64_t Now = ++Done;
        if (Thread == 0 && Progress && Now < Total) {
            Progress(Now, Total);
        }
    });
    if (Progress) {
        Progress(Total, Total);
    }
    return Result;
}
