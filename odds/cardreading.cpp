/*
 * Applies a card to a deal and words the card for printing. PickByCard tries all 32 holds against
 * the card's lines, and the earliest line that fits decides. Holds that share a line are ranked by
 * HoldOrder, which packs their cards into integers, and KeptBefore, which compares those. CardTie
 * picks the tie rule the heading states, and LineWords then marks just the lines that differ from
 * it, so both need the same value.
 */
#include "odds/cardreading.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// Up to five numbers below 63, packed from the highest down, each as one more, so that a list
// that runs out first is the lower.
class TDescending {
public:
    // Inserts in descending order and keeps duplicates. There is room for five values and no check
    // for a sixth.
    void Add(int32_t Value) {
        size_t i = Count++;
        for (; i > 0 && Values[i - 1] < Value; --i) {
            Values[i] = Values[i - 1];
        }
        Values[i] = Value;
    }
    // Bits must hold the largest value plus one: 4 for ranks up to 12, 6 for cards up to 51.
    // Values 12, 7 and 3 at 4 bits become 13, 8, 4, 0, 0, that is 0xd8400.
    uint32_t Packed(uint32_t Bits) const {
        uint32_t Packed = 0;
        for (size_t i = 0; i < Values.size(); ++i) {
            Packed = Packed << Bits | (i < Count ? static_cast<uint32_t>(Values[i]) + 1 : 0);
        }
        return Packed;
    }

private:
    std::array<int32_t, 5> Values{};
    size_t Count = 0;
};

} // namespace

THoldOrder HoldOrder(const TDeal& Deal, uint32_t Mask) {
    TDescending Ranks;
    TDescending Held;
    int32_t Suit = -1; // of all held cards; -1: none held, -2: more than one
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            Ranks.Add(Deal[i] / 4);
            Held.Add(Deal[i]);
            // Once -2 it stays so, since no card's remainder equals it.
            Suit = Suit == -1 || Suit == Deal[i] % 4 ? Deal[i] % 4 : -2;
        }
    }
    THoldOrder Order{Ranks.Packed(4), 0, Held.Packed(6)};
    if (Suit >= 0) {
        TDescending Others;
        uint32_t OfSuit = 0;
        for (size_t i = 0; i < 5; ++i) {
            if (Deal[i] % 4 == Suit) {
                ++OfSuit;
                if (((Mask >> i) & 1) == 0) {
                    Others.Add(Deal[i] / 4);
                }
            }
        }
        // The other cards take at most 20 bits, so the count above them decides first. Holding one
        // card of a suit with one more of rank 8 left in the deal gives 2 and 9, that is 0x290000.
        Order.Suit = OfSuit << 20 | Others.Packed(4);
    }
    return Order;
}

// The line's tie rule turns only the comparison of ranks; suit and cards go lowest first either
// way. Equal orders give false, so the hold found earlier stays.
bool KeptBefore(const THoldOrder& A, const THoldOrder& B, TTie Tie) {
    if (A.Ranks != B.Ranks) {
        return (A.Ranks < B.Ranks) == (Tie == TTie::Lowest);
    }
    return A.Suit != B.Suit ? A.Suit < B.Suit : A.Cards < B.Cards;
}

TCardPick PickByCard(const std::vector<TLine>& Card, const TDeal& Deal,
                     const TKindContext& Context) {
    // A line equal to the card's size means that nothing has been picked yet.
    TCardPick Pick{Card.size(), 0};
    THoldOrder PickOrder;
    for (uint32_t m = 0; m < 32; ++m) {
        const TKind Kind = HoldKind(HeldCards(Deal, m), Context);
        std::vector<TKind> Kinds = WiderKinds(Kind);
        Kinds.push_back(Kind);
        const THoldOrder Order = HoldOrder(Deal, m);
        for (const TKind& Each : Kinds) {
            const auto Line = static_cast<size_t>(
                std::find_if(Card.begin(), Card.end(),
                             [&](const TLine& Line) { return Line.Kind == Each; }) -
                Card.begin());
            // An earlier line wins outright, and the order matters only within one line. The test
            // against the card's size keeps a kind that has no line from indexing past the end.
            if (Line < Pick.Line || (Line == Pick.Line && Line < Card.size() &&
                                     KeptBefore(Order, PickOrder, Card[Line].Tie))) {
                Pick = {Line, m};
                PickOrder = Order;
            }
        }
    }
    if (Pick.Line == Card.size()) {
        throw std::invalid_argument("the card has no line for every deal");
    }
    return Pick;
}

TTie CardTie(const std::vector<TLine>& Card) {
    const auto Highest = std::count_if(Card.begin(), Card.end(),
                                       [](const TLine& Line) { return Line.Tie == TTie::Highest; });
    // Highest needs a strict majority: 3 of 6 lines give Lowest.
    return 2 * static_cast<size_t>(Highest) > Card.size() ? TTie::Highest : TTie::Lowest;
}

std::string LineWords(const TLine& Line, TTie CardTie, const TKindContext& Context) {
    const std::string Words = KindWords(Line.Kind, Context);
    return Line.Tie == CardTie        ? Words
           : Line.Tie == TTie::Lowest ? Words + " (keep the lowest)"
                                      : Words + " (keep the highest)";
}

std::string CardHeading(const std::string& Title, TTie CardTie, bool SuitsDecide) {
    const std::string Which = CardTie == TTie::Lowest ? "lowest" : "highest";
    const std::string Text =
        Title + ": keep the cards of the first line the deal offers. Where it fits more than " +
        "one hold, keep the " + Which + ": the one whose highest card is " + Which +
        ", then whose next card is, and so on." +
        (SuitsDecide ? " Of holds of one suit and the same ranks, keep the one whose suit the "
                       "deal holds fewest of, then the one whose other cards of that suit are "
                       "lowest."
                     : "") +
        " Each line's return is that of its hold where the card picks it.";
    std::string Wrapped;
    size_t Column = 0;
    for (size_t Start = 0; Start < Text.size();) {
        const size_t End = std::min(Text.find(' ', Start), Text.size());
        const std::string Word = Text.substr(Start, End - Start);
        // The added 1 is the space before the word. At column 73 a word of four letters still
        // fits, at 74 it starts a new line; a word longer than 78 is not split.
        if (Column > 0 && Column + 1 + Word.size() > 78) {
            Wrapped += "\n";
            Column = 0;
        }
        Wrapped += (Column > 0 ? " " : "") + Word;
        Column += (Column > 0 ? 1 : 0) + Word.size();
        Start = End + 1;
    }
    return Wrapped + "\n";
}
