#include "odds/strategy.h"
#include "odds/parallel.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

TCardPick PickByCard(const std::vector<TKind>& Card, const TDeal& Deal,
                     const TKindContext& Context) {
    TCardPick Pick{Card.size(), 0};
    for (uint32_t m = 0; m < 32; ++m) {
        const TKind Kind = HoldKind(HeldCards(Deal, m), Context);
        std::vector<TKind> Kinds = WiderKinds(Kind);
        Kinds.push_back(Kind);
        for (const TKind& Each : Kinds) {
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
        std::vector<uint32_t> Kinds; // codes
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
                for (const TKind& Line : Lines) {
                    const uint32_t Code = Line.Code();
                    if (std::find(Chunk.Kinds.begin() + static_cast<ptrdiff_t>(First),
                                  Chunk.Kinds.end(), Code) == Chunk.Kinds.end()) {
                        Chunk.Kinds.push_back(Code);
                        Chunk.Values.push_back(HoldValue);
                    }
                }
            }
            Chunk.Counts.push_back(static_cast<uint8_t>(Chunk.Kinds.size() - First));
            Chunk.Best.push_back(DealBest);
        }
    });
    std::vector<uint32_t> Codes;
    for (const TChunk& Chunk : Chunks) {
        Codes.insert(Codes.end(), Chunk.Kinds.begin(), Chunk.Kinds.end());
    }
    const size_t Entries = Codes.size();
    std::sort(Codes.begin(), Codes.end());
    Codes.erase(std::unique(Codes.begin(), Codes.end()), Codes.end());
    KindOf.reserve(Entries);
    Value.reserve(Entries);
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
    for (const uint32_t Code : Codes) {
        Kinds.push_back(*TKind::FromCode(Code));
    }
    Discard = static_cast<int32_t>(std::find(Kinds.begin(), Kinds.end(), TKind{}) - Kinds.begin());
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
    for (const TKind& Kind : Card) {
        const auto Found = std::lower_bound(Kinds.begin(), Kinds.end(), Kind);
        if (Found != Kinds.end() && *Found == Kind) {
            Order.push_back(static_cast<int32_t>(Found - Kinds.begin()));
        }
    }
    TStrategyCard Played = PlayOrder(Order);
    // A kind no deal offers is a line no deal picks; it keeps its place on the card.
    std::vector<TCardLine> Lines;
    size_t Next = 0;
    for (const TKind& Kind : Card) {
        if (Next < Played.Lines.size() && Played.Lines[Next].Kind == Kind) {
            Lines.push_back(Played.Lines[Next++]);
        } else {
            Lines.push_back({Kind, 0, 0});
        }
    }
    Played.Lines = std::move(Lines);
    return Played;
}
