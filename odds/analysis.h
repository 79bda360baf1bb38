#pragma once

#include "odds/exact.h"
#include "odds/lookup.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using TCounts = std::array<int64_t, CategoryCount>;
// Five card types (see CardType); the table-based functions want them ascending.
using TDeal = std::array<int32_t, 5>;
// Entry m: the physical 5-card hands of the pool that contain the dealt cards picked by the
// bits of m, by category.
using TSubsetCounts = std::array<TCounts, 32>;
using TProgress = std::function<void(uint64_t Done, uint64_t Total)>;

// Copies of each card type among the cards a hand was dealt from and draws from: the packs
// less every card seen elsewhere (the hand's own cards are in it).
using TPool = std::array<int32_t, 52>;

int64_t Choose(int64_t N, int64_t K);

TPool FullPool(int32_t Packs);
int32_t PoolSize(const TPool& Pool);

// Physical cards left to draw from after the deal, with nothing seen.
constexpr int32_t CardsLeft(int32_t Packs) {
    return 52 * Packs - 5;
}

// The expected pay of a hold per unit bet is PaySum / Draws.
struct THold {
    uint32_t Mask = 0; // bit i: card i of the deal is kept
    TCounts Finals{};  // final hands by category over every possible draw
    int64_t Draws = 0; // the draws, all equally likely
    int64_t PaySum = 0;
};

// Higher expected pay first; equal ones by lower mask, so the order is fixed.
bool HoldBefore(const THold& A, const THold& B);

// The card types a hold keeps, in the deal's order: bit i of Mask keeps card i.
std::vector<int32_t> HeldCards(const TDeal& Deal, uint32_t Mask);

// Every hold of the deal, by mask, from the counts of hands containing each subset of it: by
// inclusion and exclusion over the discarded cards. Left: the cards the draw comes from.
std::array<THold, 32> HoldsFromSubsets(const TSubsetCounts& Counts, int32_t Left,
                                       const TPayTable& Pays);

// Counts by enumerating the other cards' ranks and counting their suits; any card order.
TSubsetCounts SubsetCountsByRanks(const TDeal& Deal, const TPool& Pool,
                                  const TCategoryLookup& Lookup);

// All 32 holds of a deal from the pool (which holds the deal), best first.
std::array<THold, 32> AnalyzeDeal(const TDeal& Deal, const TPool& Pool,
                                  const TCategoryLookup& Lookup, const TPayTable& Pays);

// Held (its card types, any order) with every draw of its other cards from Rest, by category.
// Rest may hold copies of the held cards, as the deck does after a reshuffle.
TCounts HandsDrawnTo(const std::vector<int32_t>& Held, const TPool& Rest,
                     const TCategoryLookup& Lookup);

// A hold's draw when the deck may run out in the middle of it: for each Left from 0 to 5, every
// hold of the deal, by mask, when only the first Left cards it draws come from Rest (the cards
// still unknown, which may hold copies of the deal's own) and the others from the whole
// reshuffled packs, every card of them. At 5 all come from Rest, as in AnalyzeDeal; a Left
// above the cards in Rest has holds with no draws.
using THoldsByLeft = std::array<std::array<THold, 32>, 6>;
// The same for the one hold of Mask, by Left.
std::array<THold, 6> HoldByCardsLeft(const TDeal& Deal, uint32_t Mask, const TPool& Rest,
                                     int32_t Packs, const TCategoryLookup& Lookup,
                                     const TPayTable& Pays);
THoldsByLeft HoldsByCardsLeft(const TDeal& Deal, const TPool& Rest, int32_t Packs,
                              const TCategoryLookup& Lookup, const TPayTable& Pays);

// Every 5-card deal of the packs by category.
TCounts Census(int32_t Packs, TRules Rules);

struct TDealClass {
    TDeal Deal;     // ascending
    int64_t Weight; // physical deals that equal it up to a renaming of the suits
};

// One deal per class of deals that differ only by a renaming of the suits.
std::vector<TDealClass> DealClasses(int32_t Packs);

struct TGameResult {
    int64_t Deals = 0;   // physical 5-card deals
    int64_t Classes = 0; // analysed deals, one per class
    // Each deal's draws are weighted to this common count, so that all counts are whole.
    int64_t Scale = 0;
    std::array<TUInt128, CategoryCount> Finals{}; // sums to Deals * Scale
};

// For every multiset of up to four card types with at most Packs copies of each, how many
// physical 5-card hands contain it, by category. Built and used on Threads threads; every
// sum is of integers, so the results do not depend on the count.
class TGameOdds {
public:
    TGameOdds(int32_t Packs, TRules Rules, int32_t Threads, const TPayTable& Pays);

    TSubsetCounts SubsetCounts(const TDeal& SortedDeal) const;
    TCounts AllHands() const;
    // The hold with the highest expected pay, the lower mask on a tie, as in HoldBefore.
    THold BestHold(const TDeal& SortedDeal) const;
    // The whole game, each deal played by its best hold. Progress is called on the calling
    // thread only.
    TGameResult Game(const TProgress& Progress) const;

private:
    using TEntry = std::array<uint32_t, CategoryCount>;

    std::array<uint32_t, 32> Slots(const TDeal& SortedDeal) const;
    int32_t DealCategory(const TDeal& SortedDeal) const;
    void AddFifthCards();
    void SumDown(size_t Size);
    // Adds up the pays of an entry once its counts are final.
    void SumPays(size_t Size, uint32_t Slot);

    // calloc takes a large block straight from the system and writes nothing to it, so the
    // pages are first touched by the threads that fill them, not all by one that clears them.
    struct TFree {
        void operator()(void* Block) const { std::free(Block); }
    };
    template <typename T> using TZeroed = std::unique_ptr<T[], TFree>;

    int32_t Packs;
    int32_t Threads;
    // What a fifth card adds to four, by their ranks (see AddFifthCards).
    struct TFour;

    // Made before any thread starts, the lookup's too: threads that take what memory is left
    // then only leave the work to fewer of them.
    std::array<TZeroed<TEntry>, 5> Containing; // by the size of the contained multiset
    std::array<TZeroed<int64_t>, 5> PaySum;    // the pays of those hands added up
    TZeroed<TFour> Fours;
    TCategoryLookup Lookup;
    TPayTable Pays;
};
