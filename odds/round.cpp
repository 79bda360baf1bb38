#include "odds/round.h"
#include "odds/parallel.h"

#include <algorithm>
#include <bit>

namespace {

int32_t DrawnBy(uint32_t Mask) {
    return 5 - std::popcount(Mask);
}

TBigUInt Big(int64_t Value) {
    return TBigUInt(static_cast<uint64_t>(Value));
}

} // namespace

std::vector<int32_t> HoldKey(const TDeal& Deal, uint32_t Mask) {
    std::vector<int32_t> Key = HeldCards(Deal, Mask);
    std::sort(Key.begin(), Key.end());
    return Key;
}

std::optional<int32_t> TakeOut(TPool& Pool, const std::vector<int32_t>& Types) {
    for (const int32_t t : Types) {
        int32_t& Left = Pool[static_cast<size_t>(t)];
        if (Left == 0) {
            return t;
        }
        --Left;
    }
    return std::nullopt;
}

std::variant<TPool, TDeckFault> RestOfDeck(int32_t Packs, std::vector<int32_t> Dealt,
                                           std::vector<int32_t> Seen,
                                           const std::vector<int32_t>& Back) {
    for (const int32_t t : Back) {
        auto Found = std::find(Dealt.begin(), Dealt.end(), t);
        if (Found != Dealt.end()) {
            Dealt.erase(Found);
        } else if (Found = std::find(Seen.begin(), Seen.end(), t); Found != Seen.end()) {
            Seen.erase(Found);
        } else {
            return TDeckFault{TDeckFault::TKind::Back, t};
        }
    }
    TPool Rest = FullPool(Packs);
    if (const auto Type = TakeOut(Rest, Dealt)) {
        return TDeckFault{TDeckFault::TKind::Dealt, *Type};
    }
    if (const auto Type = TakeOut(Rest, Seen)) {
        return TDeckFault{TDeckFault::TKind::Seen, *Type};
    }
    return Rest;
}

std::vector<TRoundHand> RoundHolds(const std::vector<TDeal>& Deals, const TPool& Rest,
                                   int32_t Packs, const TCategoryLookup& Lookup,
                                   const TPayTable& Pays) {
    std::vector<TRoundHand> Hands(Deals.size());
    const TPool Fresh = FullPool(Packs);
    // The hands are independent: one thread each.
    const auto Count = static_cast<int32_t>(Deals.size());
    ParallelFor(Deals.size(), Count, [&](size_t, size_t h) {
        TRoundHand& Hand = Hands[h];
        Hand.Deal = Deals[h];
        TPool Pool = Rest; // the pool it was dealt from holds the hand
        for (const int32_t t : Hand.Deal) {
            ++Pool[static_cast<size_t>(t)];
        }
        const auto Holds = AnalyzeDeal(Hand.Deal, Pool, Lookup, Pays);
        const THold& Best = Holds[0];
        Hand.Hold = Best;
        const uint32_t FreshMask = AnalyzeDeal(Hand.Deal, Fresh, Lookup, Pays)[0].Mask;
        if (HoldKey(Hand.Deal, FreshMask) != HoldKey(Hand.Deal, Best.Mask)) {
            const THold& Other = *std::find_if(Holds.begin(), Holds.end(),
                                               [&](const THold& H) { return H.Mask == FreshMask; });
            Hand.Other = Other;
            // Best - Other = (B.PaySum * O.Draws - O.PaySum * B.Draws) / (B.Draws * O.Draws),
            // not negative as Best comes first.
            Hand.OtherLess = {Big(Best.PaySum) * Big(Other.Draws) -
                                  Big(Other.PaySum) * Big(Best.Draws),
                              Big(Best.Draws) * Big(Other.Draws)};
        }
    });
    return Hands;
}

TRoundPlan PlanRound(const std::vector<TDeal>& Deals, const TPool& Rest, int32_t Packs,
                     int32_t Left, const TCategoryLookup& Lookup, const TPayTable& Pays) {
    const size_t Count = Deals.size();
    std::vector<THoldsByLeft> Holds(Count);
    ParallelFor(Count, static_cast<int32_t>(Count), [&](size_t, size_t h) {
        Holds[h] = HoldsByCardsLeft(Deals[h], Rest, Packs, Lookup, Pays);
    });
    return PlanHolds(Deals, Holds, Left);
}

TRoundPlan PlanHolds(const std::vector<TDeal>& Deals, const std::vector<THoldsByLeft>& Holds,
                     int32_t Left) {
    const size_t Count = Deals.size();
    // The hand after D cards drawn before it gets min(Left - D, 5) from the deck, at least 0;
    // past 5 every hold is the same as at 5.
    const auto Index = [Left](int32_t Before) {
        return static_cast<size_t>(std::clamp(Left - Before, 0, 5));
    };
    const int32_t MostBefore = 5 * static_cast<int32_t>(Count);
    // Every return as a whole number over Common, the least common multiple of every count of
    // draws that can come, so that the sums add and compare exactly.
    const size_t MostIndex = Index(0);
    std::vector<int64_t> AllDraws;
    for (const THoldsByLeft& Hand : Holds) {
        for (size_t l = 0; l <= MostIndex; ++l) {
            for (const THold& Hold : Hand[l]) {
                AllDraws.push_back(Hold.Draws);
            }
        }
    }
    std::sort(AllDraws.begin(), AllDraws.end());
    AllDraws.erase(std::unique(AllDraws.begin(), AllDraws.end()), AllDraws.end());
    TBigUInt Common = 1;
    for (const int64_t Draws : AllDraws) {
        Common = TBigUInt::DivMod(Common, Gcd(Common, Big(Draws))).first * Big(Draws);
    }
    std::vector<std::array<std::array<TBigUInt, 32>, 6>> Scaled(Count);
    for (size_t h = 0; h < Count; ++h) {
        for (size_t l = 0; l <= MostIndex; ++l) {
            for (const THold& Hold : Holds[h][l]) {
                Scaled[h][l][Hold.Mask] =
                    Big(Hold.PaySum) * TBigUInt::DivMod(Common, Big(Hold.Draws)).first;
            }
        }
    }
    // Best[h][D]: the most the hands from h on return after D cards drawn before them;
    // Choice[h][D]: the hold of hand h that gets it, the lowest mask of those that do.
    std::vector<std::vector<TBigUInt>> Best(Count + 1,
                                            std::vector<TBigUInt>(size_t(MostBefore) + 1));
    std::vector<std::vector<uint32_t>> Choice(Count, std::vector<uint32_t>(size_t(MostBefore) + 1));
    for (size_t h = Count; h-- > 0;) {
        for (int32_t Before = 0; Before <= 5 * static_cast<int32_t>(h); ++Before) {
            const auto& Values = Scaled[h][Index(Before)];
            TBigUInt& Most = Best[h][static_cast<size_t>(Before)];
            for (uint32_t m = 0; m < 32; ++m) {
                TBigUInt Value = Values[m] + Best[h + 1][static_cast<size_t>(Before + DrawnBy(m))];
                if (m == 0 || Value > Most) {
                    Most = std::move(Value);
                    Choice[h][static_cast<size_t>(Before)] = m;
                }
            }
        }
    }
    TRoundPlan Plan;
    Plan.Total = {Best[0][0], Common};
    int32_t Before = 0;
    TBigUInt Earlier; // what the hands before this one return
    for (size_t h = 0; h < Count; ++h) {
        TRoundHand Hand;
        Hand.Deal = Deals[h];
        Hand.DrawnBefore = Before;
        const size_t l = Index(Before);
        const auto& Own = Holds[h][l];
        const uint32_t Mask = Choice[h][static_cast<size_t>(Before)];
        Hand.Hold = Own[Mask];
        const THold& Alone = *std::min_element(Own.begin(), Own.end(), HoldBefore);
        if (HoldKey(Hand.Deal, Alone.Mask) != HoldKey(Hand.Deal, Mask)) {
            Hand.Other = Alone;
            // The hands before keep their holds, the hands after choose theirs anew.
            const TBigUInt WithAlone =
                Earlier + Scaled[h][l][Alone.Mask] +
                Best[h + 1][static_cast<size_t>(Before + DrawnBy(Alone.Mask))];
            Hand.OtherLess = {Best[0][0] - WithAlone, Common};
        }
        Earlier = Earlier + Scaled[h][l][Mask];
        Before += DrawnBy(Mask);
        Plan.Hands.push_back(Hand);
    }
    return Plan;
}
