/*
 * Turns parsed options into the text reports of the commands, written to the stream the caller
 * gives. The words naming cards become cards, then five-card deals, then the pool of cards left to
 * draw from; the analysis runs on those, and its exact fractions are set in padded columns. Bad
 * input is thrown as a TUsageError, while trouble with a kept strategy card goes to stderr and the
 * report goes on. The helpers share no state, so a value two of them need, such as the card's tie
 * rule, is worked out again from the options or the card's lines.
 */
#include "odds/commands.h"

#include "cards/notation.h"
#include "odds/analysis.h"
#include "odds/builtincards.h"
#include "odds/cardcache.h"
#include "odds/exact.h"
#include "odds/format.h"
#include "odds/round.h"
#include "odds/rounds.h"
#include "odds/strategy.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace {

// The settings as a header shows them, such as "one pack, game rules". Pays are added only where
// they differ from the game's own, from the highest category down and without CatNothing, whose
// pay is therefore not shown here.
std::string Setting(const TOptions& Options) {
    std::string Pays;
    if (Options.Pays != GamePays()) {
        for (int32_t c = CategoryCount - 1; c > CatNothing; --c) {
            Pays += (Pays.empty() ? ", pays " : ",") +
                    std::to_string(Options.Pays[static_cast<size_t>(c)]);
        }
    }
    return std::string(Options.Packs == 1 ? "one pack" : "two packs") + ", " +
           (Options.Rules == TRules::Game ? "game rules" : "standard rules") + Pays;
}

// Every card in the words, which may hold several each.
std::vector<TCard> ParseCardWords(const std::vector<std::string>& Args) {
    // An argument may be one card or a quoted list, so each is split at white space. The cards
    // keep the order given, and a repeated card is kept too: RestOfDeckOrError counts the copies.
    std::vector<TCard> Cards;
    for (const std::string& Arg : Args) {
        std::istringstream Stream(Arg);
        for (std::string Word; Stream >> Word;) {
            std::string Upper = Word;
            // Only a two-character word has its rank letter raised, so "a3" reads as A3. Errors
            // still quote Word, as the user typed it.
            if (Upper.size() == 2 && Upper[0] >= 'a' && Upper[0] <= 'z') {
                Upper[0] = static_cast<char>(Upper[0] - 'a' + 'A');
            }
            if (const auto Card = ParseCard(Upper)) {
                Cards.push_back(*Card);
            } else if (Word.size() != 2) {
                // The tests go from the coarse fault to the fine one: first the length, then the
                // rank, so that the last branch can only be a bad suit.
                throw TUsageError{"'" + Shown(Word) +
                                  "' is no card: a rank then a suit number, as in A3"};
            } else if (!ParseCard(std::string{Upper[0], '0'})) {
                // Trying the rank with suit 0, which exists, tells a bad rank from a bad suit: for
                // "X3" the trial X0 fails and the rank is blamed, for "A7" the trial A0 succeeds
                // and the suit is. The braces build a string of two characters; parentheses would
                // mean a count and a character.
                throw TUsageError{"'" + Shown(Word) +
                                  "' has an unknown rank (2-9, T, J, Q, K or A)"};
            } else {
                throw TUsageError{"'" + Shown(Word) + "' has an unknown suit (0 to 3)"};
            }
        }
    }
    return Cards;
}

// Which goes before the message to say which hand is meant, and is empty where there is just one.
// The count is checked first because the loop below reads exactly five cards.
TDeal DealOf(const std::vector<TCard>& Cards, const std::string& Which) {
    if (Cards.size() != 5) {
        throw TUsageError{Which + "a hand is five cards, not " + std::to_string(Cards.size())};
    }
    TDeal Deal{};
    for (size_t i = 0; i < 5; ++i) {
        Deal[i] = CardType(Cards[i]);
    }
    return Deal;
}

// Bits of Mask choose cards of the deal, so 31 (all five bits) writes the whole deal and 0 gives
// "(none)", which keeps the column from looking empty when everything is discarded.
std::string CardsText(const TDeal& Deal, uint32_t Mask) {
    std::string Text;
    for (const int32_t Type : HeldCards(Deal, Mask)) {
        Text += (Text.empty() ? "" : " ") + CardText(TypeCard(Type));
    }
    return Text.empty() ? "(none)" : Text;
}

// The average pay of a hold: the sum of pays over its draws, divided by the number of draws. Draws
// must not be zero.
std::string Return(const THold& Hold) {
    return Decimal(static_cast<uint64_t>(Hold.PaySum), static_cast<uint64_t>(Hold.Draws), 6);
}

// The same quotient as Return gives, as an exact fraction, so that two holds whose six decimals
// agree can still be told apart.
std::string Exact(const THold& Hold) {
    return Fraction(static_cast<uint64_t>(Hold.PaySum), static_cast<uint64_t>(Hold.Draws));
}

std::string CardCount(size_t Count) {
    return std::to_string(Count) + (Count == 1 ? " card" : " cards");
}

// Each part brings its own leading "; " and vanishes when its list is empty, so the result can be
// put straight after the settings in a header.
std::string SeenText(const std::vector<TCard>& Seen, const std::vector<TCard>& Back) {
    return (Seen.empty() ? "" : "; " + CardCount(Seen.size()) + " seen") +
           (Back.empty() ? "" : "; " + CardCount(Back.size()) + " dealt before the reshuffle");
}

// One type for each card, duplicates included, since the deck check depends on how often a type
// occurs.
std::vector<int32_t> TypesOf(const std::vector<TCard>& Cards) {
    std::vector<int32_t> Types;
    for (const TCard& Card : Cards) {
        Types.push_back(CardType(Card));
    }
    return Types;
}

// The cards left to draw from, or the usage error that the cards given make. A hand's own
// and seen cards are told apart by nobody, so a card too many there is dealt or seen.
TPool RestOfDeckOrError(const TOptions& Options, const std::vector<TCard>& Dealt,
                        const std::vector<TCard>& Seen, const std::vector<TCard>& Back, bool Hand) {
    // RestOfDeck gives either the pool or the first fault it reports; only the fault needs the
    // wording below.
    auto Rest = RestOfDeck(Options.Packs, TypesOf(Dealt), TypesOf(Seen), TypesOf(Back));
    if (const auto* Pool = std::get_if<TPool>(&Rest)) {
        return *Pool;
    }
    const TDeckFault Fault = std::get<TDeckFault>(Rest);
    const std::string Name = CardText(TypeCard(Fault.Type));
    const std::string Where = Hand ? "the hand" : "the table";
    // A card named by --back must be among the cards given as dealt or seen, so this fault is
    // about too few of them there, unlike the other faults, which are about too many copies.
    if (Fault.Kind == TDeckFault::TKind::Back) {
        throw TUsageError{"--back names " + Name + " more often than " + Where +
                          (Seen.empty() ? " holds it" : " and --seen hold it")};
    }
    const std::string Verb = Fault.Kind == TDeckFault::TKind::Seen || (Hand && !Seen.empty())
                                 ? "dealt or seen"
                                 : "dealt";
    // A reshuffle in the middle of the deal can deal a card again.
    const std::string Reshuffle = "after a reshuffle in the middle of the deal, --left and --back";
    // One copy too many is one more than the packs hold: with two packs the message says 3 times.
    // The hint names the options that make a repeated card possible.
    throw TUsageError{Options.Packs == 1
                          ? Name + " is " + Verb +
                                " twice, but one pack holds it once (--packs 2; " + Reshuffle + ")"
                          : Name + " is " + Verb + " " + std::to_string(Options.Packs + 1) +
                                " times, but two packs hold it twice (" + Reshuffle + ")"};
}

// What the cards left in the deck are some of, for the header.
std::string UnknownsText(bool Table, const std::vector<TCard>& Seen,
                         const std::vector<TCard>& Back) {
    // The reshuffle is tested first because it changes what is unknown: cards dealt before it are
    // in the deck again, so "not in the hand" would be wrong for them. The words are written to
    // follow a count of cards.
    if (!Back.empty()) {
        return "neither dealt since the reshuffle nor seen";
    }
    if (Table) {
        return Seen.empty() ? "no hand holds" : "neither in a hand nor seen";
    }
    return Seen.empty() ? "not in the hand" : "neither in the hand nor seen";
}

// The cards left in the deck: some of those unknown, so no more than they are.
int32_t LeftIn(const TOptions& Options, int32_t Unknown, const std::string& Unknowns) {
    // The caller must have checked that --left was given, as the optional is read without a test.
    const int32_t Left = *Options.Left;
    if (Left > Unknown) {
        throw TUsageError{"--left " + std::to_string(Left) + " is more than the " +
                          CardCount(size_t(Unknown)) + " " + Unknowns};
    }
    return Left;
}

// Zero threads in the options means as many as the machine has. The library may report 0 when it
// cannot tell, hence at least 1.
int32_t ThreadCount(const TOptions& Options) {
    return Options.Threads != 0
               ? Options.Threads
               : std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

// The settings that identify a card. Finding, keeping and making a card all start from this one
// function, so that a card kept by one command is looked up under the same settings by another.
TCardSettings CardSettings(const TOptions& Options) {
    return {Options.Packs, Options.Rules, Options.Pays, Options.Lines};
}

// The bar is captured by reference, which holds because it outlives the call that reports to it.
TStrategyCard MakeCard(const TOptions& Options) {
    TProgressBar Bar;
    return MakeCard(CardSettings(Options), ThreadCount(Options),
                    [&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); });
}

// The lines of the card for the options: built in, kept from an earlier run, or made now.
std::vector<TLine> CardFor(const TOptions& Options) {
    // The search is handed over as a callback, so that its cost falls only when FindCard asks for
    // it. A problem goes to stderr, apart from the report, and the lines found are used all the
    // same.
    const TFoundCard Found = FindCard(CardSettings(Options), BuiltinCards(), CardFolder(),
                                      [&] { return LinesOf(MakeCard(Options)); });
    if (!Found.Problem.empty()) {
        std::cerr << "vantrel-odds: " << Shown(Found.Problem) << "\n";
    }
    return Found.Lines;
}

// Compares the hold the strategy card picks with the best one. Holds must come best first, as
// Holds[0] is taken for the best, and must contain the mask the card picks, since the search for
// it below is not checked for failure.
std::string CardLineText(const TOptions& Options, const TDeal& Deal,
                         const std::array<THold, 32>& Holds) {
    const TKindContext Context = KindContext(Options.Rules, Options.Pays);
    const std::vector<TLine> Lines = CardFor(Options);
    const TCardPick Pick = PickByCard(Lines, Deal, Context);
    const THold& Best = Holds[0];
    const THold& Kept = *std::find_if(Holds.begin(), Holds.end(),
                                      [&](const THold& Hold) { return Hold.Mask == Pick.Mask; });
    const auto Draws = [](const THold& Hold) {
        return TBigUInt(static_cast<uint64_t>(Hold.Draws));
    };
    const auto Pays = [](const THold& Hold) {
        return TBigUInt(static_cast<uint64_t>(Hold.PaySum));
    };
    // The two returns are compared by cross multiplication, without rounding. With 3/2 for the
    // best and 4/3 for the card's, High is 3 × 3 = 9 and Low is 4 × 2 = 8, so the loss is (9 - 8)
    // / (2 × 3), shown as 0.166667. The difference is taken in unsigned numbers, which is another
    // reason the best must come first.
    const TBigUInt High = Pays(Best) * Draws(Kept);
    const TBigUInt Low = Pays(Kept) * Draws(Best);
    // Returns are compared here, not masks, so a different hold with an equal return is also
    // called "(best)".
    const std::string Less =
        High == Low ? "(best)" : "(" + Decimal(High - Low, Draws(Best) * Draws(Kept), 6) + " less)";
    return "card  line " + std::to_string(Pick.Line + 1) + ", " +
           LineWords(Lines[Pick.Line], CardTie(Lines), Context) + ": " +
           CardsText(Deal, Pick.Mask) + "  " + Return(Kept) + "  " + Less + "\n";
}

// The rows of a table's hands; a plan has a column for the cards drawn before each hand,
// and its other hold is the one best for the hand alone.
void WriteTableHands(const std::vector<TRoundHand>& Hands, bool Plan, std::ostream& Out) {
    // The width of the extra column: 0 removes it from the second rows below as well, so that one
    // set of sums aligns both forms of the table.
    const size_t Before = Plan ? 6 : 0;
    Out << Pad("Hand", 6) << Pad("Dealt", 16) << Pad("Hold", 16)
        << (Plan ? Pad("Before", Before, true) : "") << Pad("Expected return", 18, true)
        << "  Exact\n";
    for (size_t h = 0; h < Hands.size(); ++h) {
        const TRoundHand& Hand = Hands[h];
        Out << Pad(std::to_string(h + 1), 6) << Pad(CardsText(Hand.Deal, 31), 16)
            << Pad(CardsText(Hand.Deal, Hand.Hold.Mask), 16)
            << (Plan ? Pad(std::to_string(Hand.DrawnBefore), Before, true) : "")
            << Pad(Return(Hand.Hold), 18, true) << "  " << Exact(Hand.Hold) << "\n";
        // A second row comes only when there is another hold to show. Its first cell is blank, its
        // label stands under the deal, and the hold's cell is widened by Before, as this row has
        // no count of cards drawn; the return thus stays in its column.
        if (Hand.Other) {
            Out << Pad("", 6) << Pad(Plan ? "alone:" : "fresh deck:", 16)
                << Pad(CardsText(Hand.Deal, Hand.Other->Mask), 16 + Before)
                << Pad(Return(*Hand.Other), 18, true) << "  " << Exact(*Hand.Other) << "  ("
                << Decimal(Hand.OtherLess, 6) << (Plan ? " less for the table)\n" : " less)\n");
        }
    }
}

// A simulation without --rounds plays as many hands for each row.
constexpr int64_t DefaultHands = 200000;

} // namespace

// Lists the holds of one hand, best first. With --left the draw may be cut by a reshuffle, and the
// holds are worked out for the number of unknown cards drawn before it; without it, every card
// drawn comes from the cards not given.
void RunHand(const TOptions& Options, std::ostream& Out) {
    const std::vector<TCard> Cards = ParseCardWords(Options.Words);
    const std::vector<TCard> Seen = ParseCardWords(Options.Seen);
    const std::vector<TCard> Back = ParseCardWords(Options.Back);
    const TDeal Deal = DealOf(Cards, "");
    const TPool Rest = RestOfDeckOrError(Options, Cards, Seen, Back, true);
    const int32_t Unknown = PoolSize(Rest);
    const TCategoryLookup Lookup(Options.Rules);
    std::array<THold, 32> Holds{};
    std::string Drawing;
    if (Options.Left) {
        const std::string Unknowns = UnknownsText(false, Seen, Back);
        const int32_t Left = LeftIn(Options, Unknown, Unknowns);
        const int32_t Before = Options.Before.value_or(0);
        // What is left when this hand's turn to draw comes. With 7 cards left and 5 drawn by the
        // hands before, 2 remain: the first two cards come from the unknown ones and the rest from
        // the reshuffled pack. It may be negative when those hands already went past the
        // reshuffle.
        const int32_t Remaining = Left - Before;
        // The result is indexed by the cards left, 0 to 5. A hand draws at most five, so more than
        // five changes nothing, and less than none is the same as none; the wording below splits
        // its cases at the same limits.
        Holds = HoldsByCardsLeft(Deal, Rest, Options.Packs, Lookup,
                                 Options.Pays)[size_t(std::clamp(Remaining, 0, 5))];
        // The listing and CardLineText both rely on the best hold being first.
        std::sort(Holds.begin(), Holds.end(), HoldBefore);
        const std::string From = "the " + std::to_string(Unknown) + " " + Unknowns;
        const std::string Pack = "all " + std::to_string(52 * Options.Packs);
        Drawing =
            "; " + CardCount(size_t(Left)) + " left in the deck" +
            (Before == 0 ? "" : ", the hands before draw " + std::to_string(Before)) + ": " +
            (Remaining >= 5   ? "every card drawn comes from " + From
             : Remaining <= 0 ? "the reshuffle comes first, every card drawn comes from " + Pack
             : Remaining == 1 ? "the first card drawn comes from " + From + ", the others from " +
                                    Pack + " after the reshuffle"
                              : "the first " + CardCount(size_t(Remaining)) + " drawn come from " +
                                    From + ", the others from " + Pack + " after the reshuffle");
    } else {
        // Discarding everything draws five cards, and without --left no reshuffle supplies more,
        // so a smaller pool could not serve every hold.
        if (Unknown < 5) {
            throw TUsageError{"the hand and the seen cards leave " + std::to_string(Unknown) +
                              " cards to draw from, fewer than five"};
        }
        // The pool the hand was dealt from holds the hand.
        TPool Pool = Rest;
        for (const int32_t t : Deal) {
            ++Pool[static_cast<size_t>(t)];
        }
        Holds = AnalyzeDeal(Deal, Pool, Lookup, Options.Pays);
        Drawing = "; drawing from " + std::to_string(Unknown) + " cards";
    }
    Out << "Deal " << CardsText(Deal, 31) << " (" << Setting(Options) << SeenText(Seen, Back)
        << Drawing << ")\n\n";
    Out << Pad("Hold", 16) << Pad("Expected return", 18, true) << "  Exact\n";
    std::vector<std::vector<int32_t>> Listed;
    // Holds with the same key are listed once. The first one met stays, which in this order is
    // also the one that ranks highest. CardLineText still gets all 32, as the card may pick a mask
    // that was skipped here.
    for (const THold& Hold : Holds) {
        auto Key = HoldKey(Deal, Hold.Mask);
        if (std::find(Listed.begin(), Listed.end(), Key) != Listed.end()) {
            continue;
        }
        Listed.push_back(std::move(Key));
        Out << Pad(CardsText(Deal, Hold.Mask), 16) << Pad(Return(Hold), 18, true) << "  "
            << Exact(Hold) << "\n";
    }
    if (Options.Card) {
        Out << CardLineText(Options, Deal, Holds);
    }
}

// Each argument is one whole hand, unlike in RunHand, where all the words together make one. With
// --left the holds are planned together, since what one hand draws brings the next nearer to the
// reshuffle; without it each hand is judged alone.
void RunTable(const TOptions& Options, std::ostream& Out) {
    const size_t Count = Options.Words.size();
    if (Count == 0) {
        throw TUsageError{"table needs the hands, one argument each"};
    }
    if (Count > 5) {
        throw TUsageError{"a table has at most five hands, not " + std::to_string(Count)};
    }
    std::vector<TDeal> Deals;
    std::vector<TCard> Dealt;
    for (size_t h = 0; h < Count; ++h) {
        const std::vector<TCard> Hand = ParseCardWords({Options.Words[h]});
        Deals.push_back(DealOf(Hand, "hand " + std::to_string(h + 1) + ": "));
        // Deals keeps the hands apart for the analysis; Dealt puts their cards in one list, so
        // that a card held by two hands counts as two copies when the deck is checked.
        Dealt.insert(Dealt.end(), Hand.begin(), Hand.end());
    }
    const std::vector<TCard> Seen = ParseCardWords(Options.Seen);
    const std::vector<TCard> Back = ParseCardWords(Options.Back);
    const TPool Rest = RestOfDeckOrError(Options, Dealt, Seen, Back, false);
    const int32_t Unknown = PoolSize(Rest);
    const std::string Unknowns = UnknownsText(true, Seen, Back);
    const TCategoryLookup Lookup(Options.Rules);
    Out << "Table of " << Count << (Count == 1 ? " hand" : " hands") << " (" << Setting(Options)
        << SeenText(Seen, Back);
    if (Options.Left) {
        const int32_t Left = LeftIn(Options, Unknown, Unknowns);
        const TRoundPlan Plan = PlanRound(Deals, Rest, Options.Packs, Left, Lookup, Options.Pays);
        Out << "; " << CardCount(size_t(Left)) << " left in the deck, any of the " << Unknown << " "
            << Unknowns << "; then all " << 52 * Options.Packs << " after the reshuffle)\n"
            << "The holds that together return the most, the hands drawing in order, and the\n"
            << "cards drawn before each hand; below a hand, when the hold best for it alone\n"
            << "differs, that hold, its return for the hand, and how much less the whole table\n"
            << "returns with it.\n\n";
        // The 44 columns of the total's label are those before the return in a plan's rows: 6 + 16
        // + 16 + 6. A change to the widths in WriteTableHands has to be made here too.
        WriteTableHands(Plan.Hands, true, Out);
        Out << Pad("All hands", 44) << Pad(Decimal(Plan.Total, 6), 18, true) << "  "
            << Fraction(Plan.Total) << "\n";
        return;
    }
    // Needed on this path alone: a plan with --left goes on drawing from the reshuffled pack when
    // the unknown cards run out.
    if (Unknown < 5) {
        throw TUsageError{"the hands and the seen cards leave " + std::to_string(Unknown) +
                          " cards to draw from, fewer than five"};
    }
    Out << "; each hand draws from the " << Unknown << " cards " << Unknowns << ")\n"
        << "Each hand's best hold with the other hands seen; below it, when a fresh deck\n"
        << "suggests another hold, that hold, its return here and how much less it is.\n\n";
    WriteTableHands(RoundHolds(Deals, Rest, Options.Packs, Lookup, Options.Pays), false, Out);
}

void RunGame(const TOptions& Options, std::ostream& Out) {
    TProgressBar Bar; // the clock starts before the table is built
    const TGameOdds Odds(Options.Packs, Options.Rules, ThreadCount(Options), Options.Pays);
    const TGameResult Game = Odds.Game([&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); });
    // The common denominator: each deal's draws are weighted to the same Scale, so Deals × Scale
    // is the weight of all outcomes, and a category's count over it is a probability.
    const TUInt128 All = static_cast<TUInt128>(Game.Deals) * static_cast<uint64_t>(Game.Scale);
    TUInt128 Returned = 0;
    Out << "One hand dealt from a full pack, freshly shuffled, that meets no reshuffle, under\n"
        << "optimal play (" << Setting(Options) << "); not what the game pays as it deals,\n"
        << "which the rounds command tells\n"
        << Game.Deals << " deals in " << Game.Classes
        << " classes up to a renaming of suits; each deal's draws weighted to " << Game.Scale
        << "\n\n";
    Out << Pad("Category", 17) << Pad("Weighted count", 22, true) << Pad("Probability", 14, true)
        << Pad("Pay", 6, true) << Pad("Return share", 14, true) << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const TUInt128 Count = Game.Finals[static_cast<size_t>(c)];
        const auto Pay = static_cast<uint64_t>(Options.Pays[static_cast<size_t>(c)]);
        // Built up in the loop and not divided until the end, so the total return is exact and not
        // a sum of rounded shares.
        Returned += Count * Pay;
        Out << Pad(std::string(CategoryName(c)), 17) << Pad(TBigUInt(Count).ToString(), 22, true)
            << Pad(Decimal(Count, All, 10), 14, true) << Pad(std::to_string(Pay), 6, true)
            << Pad(Decimal(Count * Pay, All, 10), 14, true) << "\n";
    }
    // The percentage multiplies by 100 before dividing, so its four decimals come from the exact
    // value: 3 returned of 4 gives 300 / 4 = 75.0000%.
    Out << Pad("Total", 17) << Pad(TBigUInt(All).ToString(), 22, true) << "\n\n"
        << "Return: " << Decimal(Returned * 100, All, 4) << "% = " << Fraction(Returned, All)
        << " = " << Decimal(Returned, All, 10) << "\n";
}

void RunStrategy(const TOptions& Options, std::ostream& Out) {
    const TKindContext Context = KindContext(Options.Rules, Options.Pays);
    const TStrategyCard Card = MakeCard(Options);
    // Kept for hand --card, which then need not make it again.
    const std::string Folder = CardFolder();
    // A card is written only when there is a folder to keep it in and it is not already built in,
    // where CardFor would find it without a file.
    if (!Folder.empty() && !IsBuiltin(CardSettings(Options), BuiltinCards())) {
        if (const std::string Problem = KeepCard(CardSettings(Options), LinesOf(Card), Folder);
            !Problem.empty()) {
            std::cerr << "vantrel-odds: " << Shown(Problem) << "\n";
        }
    }
    // The tie rule shared by most lines is stated once in the heading, so both the heading and
    // LineWords must get this same value; a line then names its rule only when it differs.
    const TTie Tie = CardTie(LinesOf(Card));
    std::vector<std::string> Words;
    // Starts at the length of the title "Hold". The words are all made before anything is written,
    // as the column's width depends on the longest.
    size_t Width = 4;
    for (const TCardLine& Line : Card.Lines) {
        Words.push_back(LineWords(Line, Tie, Context));
        Width = std::max(Width, Words.back().size());
    }
    const TBigUInt Scale(static_cast<uint64_t>(Card.Scale));
    Out << CardHeading("Strategy card (" + Setting(Options) + ")", Tie, Card.SuitsDecide) << "\n"
        << Pad("Line", 6) << Pad("Hold", Width + 2) << Pad("Return", 12, true)
        << Pad("Deals", 11, true) << "\n";
    for (size_t i = 0; i < Card.Lines.size(); ++i) {
        const TCardLine& Line = Card.Lines[i];
        // A line that no deal picks has no average, and dividing by its zero deals must be
        // avoided. For the others the sum is over deals and scale: 60 returned in 4 deals at scale
        // 10 is 1.5.
        const std::string Return =
            Line.Deals == 0 ? "-" : Decimal(Line.Returned, TBigUInt(Line.Deals) * Scale, 6);
        Out << Pad(std::to_string(i + 1), 6) << Pad(Words[i], Width + 2) << Pad(Return, 12, true)
            << Pad(Decimal(Line.Deals * 100, Card.Deals, 4) + "%", 11, true) << "\n";
    }
    // Both returns are over all deals at the same scale, so the two figures can be compared
    // directly, and their difference is the cost of playing by the card.
    const TBigUInt All = TBigUInt(Card.Deals) * Scale;
    Out << "\ncard     " << Decimal(Card.Returned, All, 10) << " " << Fraction(Card.Returned, All)
        << "\noptimal  " << Decimal(Card.Optimal, All, 10) << " " << Fraction(Card.Optimal, All)
        << "\n";
}

void RunCensus(const TOptions& Options, std::ostream& Out) {
    const TCounts Counts = Census(Options.Packs, Options.Rules);
    // The number of five-card deals: 2,598,960 from 52 cards and 91,962,520 from 104, where the
    // two copies of a card count as different cards.
    const TUInt128 All = static_cast<TUInt128>(Choose(52 * Options.Packs, 5));
    Out << "Every 5-card deal (" << Setting(Options) << ")\n\n"
        << Pad("Category", 17) << Pad("Deals", 12, true) << Pad("Probability", 14, true) << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const auto Count = static_cast<TUInt128>(Counts[static_cast<size_t>(c)]);
        Out << Pad(std::string(CategoryName(c)), 17) << Pad(TBigUInt(Count).ToString(), 12, true)
            << Pad(Decimal(Count, All, 10), 14, true) << "\n";
    }
    Out << Pad("Total", 17) << Pad(TBigUInt(All).ToString(), 12, true) << "\n";
}

void RunRounds(const TOptions& Options, std::ostream& Out) {
    // Exact results exist for plays that judge each hand by itself. Giving --rounds asks for a
    // simulation even of those; the other two plays are simulated in either case.
    const bool Computed =
        !Options.Rounds && (Options.Play == TPlay::Fresh || Options.Play == TPlay::Card);
    if (Computed && Options.Seed) {
        throw TUsageError{"--seed is for a simulation: with --rounds, or --play seen or count"};
    }
    // The empty braces stand for the card's lines, which are filled in below for card play. That
    // has to happen before Rounds is made from these settings.
    TRoundsSetting Play{Options.Packs,       Options.Rules, Options.Pays, Options.Play, {},
                        ThreadCount(Options)};
    if (Options.Play == TPlay::Card) {
        Play.Card = CardFor(Options);
    }
    TProgressBar Bar;
    const TProgress Progress = [&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); };
    const TRounds Rounds(Play);
    // Indexed by the value of Options.Play, so the order here must follow that of the enumeration,
    // and a new play needs its text at the matching place.
    static constexpr std::array<std::string_view, 4> Plays{
        "fresh play: each hand keeps its best hold for a fresh deck, as game plays.",
        "card play: each hand keeps what the strategy card says.",
        "seen play: each hand keeps its best hold with the other hands of the round seen, as "
        "table advises.",
        "count play: every card since the last shuffle known, and how many are left, the "
        "round's holds chosen together, as table --left advises."};
    Out << Wrapped("Rounds as the game deals them (" + Setting(Options) + "), " +
                   std::string(Plays[static_cast<size_t>(Options.Play)]) +
                   " Each row: the return per unit bet of a hand, how it was found and how sure "
                   "it is; the rounds where the reshuffle comes in the deal and in the draw; the "
                   "hands that draw from a deck holding some of their own cards.")
        << "\n"
        << Pad("", 57) << "Reshuffle in\n"
        << Pad("Hands", 5) << Pad("Return", 10, true) << "  " << Pad("95% interval", 12) << "  "
        << Pad("Found", 26) << Pad("deal", 6, true) << Pad("draw", 8, true)
        << Pad("Own cards", 11, true) << "\n";
    // Writes a row under the headings above, with the same sums of widths: Found and Deal take 24
    // + 8 here and 26 + 6 there. An empty Within leaves 12 blanks, as wide as the sign, its space
    // and ten columns. The 57 blanks above "Reshuffle in" are the columns before "deal".
    const auto Line = [&](int32_t Count, const std::string& Return, const std::string& Within,
                          const std::string& Found, const std::string& Deal,
                          const std::string& Draw, const std::string& Own) {
        Out << Pad(std::to_string(Count), 5) << Pad(Return, 10, true) << "  "
            << (Within.empty() ? std::string(12, ' ') : "\u00b1 " + Pad(Within, 10)) << "  "
            << Pad(Found, 24) << Pad(Deal, 8, true) << Pad(Draw, 8, true) << Pad(Own, 11, true)
            << "\n";
    };
    std::vector<int32_t> Hands;
    // With --hands 3 both ends are 3 and there is one row; without it the rows go from 1 to 5.
    // There is thus at least one row.
    for (int32_t h = Options.Hands.value_or(1); h <= Options.Hands.value_or(5); ++h) {
        Hands.push_back(h);
    }
    if (Computed) {
        // Worked out once and shared by the rows, as the parts do not depend on the number of
        // hands; Row only combines them.
        const TRoundParts Parts = Rounds.Parts(Progress);
        for (const int32_t Count : Hands) {
            const TComputedRow Row = TRounds::Row(Parts, Count, Options.Packs);
            Line(Count, Decimal(Row.Return, 6), "", "computed",
                 Percent(Row.InDeal.Numerator, Row.InDeal.Denominator),
                 Percent(Row.InDraw.Numerator, Row.InDraw.Denominator),
                 Percent(Row.Own.Numerator, Row.Own.Denominator));
        }
        Out << "\n"
            << Wrapped("Computed from exact parts, each over every deal: the return of one hand "
                       "with r cards left in the deck before the reshuffle in its draw, and of "
                       "one whose first k cards were dealt before a reshuffle in the deal, so "
                       "that they are in the deck again. Assumed in putting them together: a "
                       "round starts with any number of cards left, 1 to " +
                       std::to_string(52 * Options.Packs) +
                       ", as likely as another; the numbers of cards the hands draw are "
                       "independent; and every shuffle mixes the pack completely.")
            << "\n"
            << Wrapped("One hand dealt whole, r cards left before the reshuffle in its draw "
                       "(0: every card drawn comes after it; 5: none comes, as game takes it):")
            << "  r  Return        Exact\n";
        for (size_t r = 0; r <= 5; ++r) {
            Out << "  " << r << "  " << Decimal(Parts.Left[r], 10) << "  "
                << Fraction(Parts.Left[r]) << "\n";
        }
        Out << Wrapped("One hand whose first k cards were dealt before a reshuffle in the deal, "
                       "the others after it:")
            << "  k  Return        Exact\n";
        // Only 1 to 4 are listed because with 0 or 5 no reshuffle falls between the cards of the
        // hand.
        for (size_t k = 1; k <= 4; ++k) {
            Out << "  " << k << "  " << Decimal(Parts.Back[k], 10) << "  "
                << Fraction(Parts.Back[k]) << "\n";
        }
        std::string Drawn = "Cards drawn by a hand dealt whole, 0 to 5:";
        for (size_t d = 0; d <= 5; ++d) {
            Drawn += (d == 0 ? " " : ", ") +
                     Percent(Parts.Draws[d].Numerator, Parts.Draws[d].Denominator);
        }
        Out << Wrapped(Drawn + ".");
        return;
    }
    // Without --rounds, as many hands for every row.
    std::vector<TRounds::TRequest> Requests;
    // Rounds are rounded up so that each row plays at least DefaultHands hands: for 3 hands,
    // 200002 / 3 gives 66667 rounds, which is 200001 hands. With --rounds the rows share the
    // number of rounds instead, and those with more hands play more.
    for (const int32_t Count : Hands) {
        Requests.push_back({Count, Options.Rounds ? int64_t{*Options.Rounds}
                                                  : (DefaultHands + Count - 1) / Count});
    }
    const int32_t Seed = Options.Seed.value_or(1);
    const std::vector<TSimulatedRow> Rows =
        Rounds.Simulate(Requests, static_cast<uint32_t>(Seed), Progress);
    for (const TSimulatedRow& Row : Rows) {
        char Return[32];
        char Within[32];
        std::snprintf(Return, sizeof Return, "%.6f", Row.Return);
        std::snprintf(Within, sizeof Within, "%.6f", Row.HalfWidth);
        // A single game shows no spread between games, so its interval is left blank. Reshuffles
        // are counted by round and divided by the rounds; Own is counted by hand, so its base is
        // rounds × hands.
        Line(Row.Hands, Return, Row.Games > 1 ? Within : "",
             "simulated, " + std::to_string(Row.Rounds) + " rounds",
             Percent(Row.InDeal, Row.Rounds), Percent(Row.InDraw, Row.Rounds),
             Percent(Row.Own, Row.Rounds * Row.Hands));
    }
    // The warm-up depends on the number of hands, so the text gives the formula and, as an
    // example, the first row's figure. The closing words about two games match the blank interval
    // above.
    const TSimulatedRow& First = Rows.front();
    Out << "\n"
        << Wrapped("Simulated with the game's own deck, shuffle and order of dealing, in games "
                   "of " +
                   std::to_string(TRounds::GameRounds) +
                   " rounds, each a new game whose generator is seeded from seed " +
                   std::to_string(Seed) +
                   ", its number of hands and its own number, and played first by fresh holds, "
                   "not counted, for 0.4 × " +
                   std::to_string(52 * Options.Packs) + "² / H rounds (" +
                   std::to_string(First.Warmup) + " with " + std::to_string(First.Hands) +
                   (First.Hands == 1 ? " hand" : " hands") +
                   "), so that its count has moved round the pack. Each hand is scored by the "
                   "exact expected pay of its hold given every "
                   "card seen since the last shuffle and how many are left; the interval is "
                   "95%, from the spread of the games' returns" +
                   (First.Games > 1 ? "." : ", and needs two games or more."));
    if (Options.Play == TPlay::Seen || Options.Play == TPlay::Count) {
        Out << Wrapped("This play cannot be computed hand by hand: its holds depend on the "
                       "other hands.");
    }
}
