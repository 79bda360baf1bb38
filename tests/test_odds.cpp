/*
 * Checks the odds calculations against countings made in other ways, then the command-line program
 * against expected text. The library tests write cards as short texts, turn them into card types,
 * and compare the fast results with brute force over every draw, closed formulas or an exhaustive
 * search over all holds. Returns are kept as whole pay sums and draw counts and compared by
 * cross-multiplying, so no comparison depends on rounding. The program tests start the real binary
 * through RunOdds, or through RunLimited under a memory limit, and look at its exit status, output
 * and errors. Cards, pays and holds share conventions fixed by the helpers at the top.
 */
#include "cards/evaluation.h"
#include "cards/notation.h"
#include "odds/analysis.h"
#include "odds/lookup.h"
#include "odds/round.h"
#include "tests/cardfixture.h"
#include "tests/oddsfixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The game's evaluation answers with the name of the hand, which CategoryOf turns into its number.
// EvalCards only receives the cards the evaluation reports and is dropped.
int32_t Evaluated(const TFiveCards& Hand) {
    TFiveCards EvalCards{};
    return CategoryOf(EvaluateHand(Hand, EvalCards));
}

// Card types of the text, which must be cards; a bad row stops the whole run.
std::vector<int32_t> TypesOf(const QString& Text) {
    std::vector<int32_t> Types;
    for (const TCard& Card : Cards(Text)) {
        // A type is rank * 4 + suit, with rank 0 for the two and 12 for the ace: J0 is 9 * 4 + 0 =
        // 36 and A3 is 12 * 4 + 3 = 51. Copies of a card in two packs share one type.
        Types.push_back(CardType(Card));
    }
    return Types;
}

// Keeps the order of the text, so bit i of a hold's mask means the card written at place i.
TDeal DealOf(const QString& Text) {
    const auto Types = TypesOf(Text);
    if (Types.size() != 5) {
        qFatal("not five cards: '%s'", qPrintable(Text));
    }
    TDeal Deal{};
    std::copy(Types.begin(), Types.end(), Deal.begin());
    return Deal;
}

// Turns the text of the held cards into a mask over the slots of the deal. Each named card takes
// the first slot of its type that is still free, so twins need naming twice: in "A0 A0 K0 Q0 J0"
// the hold "A0 K0 Q0 J0" takes slots 0, 2, 3 and 4, mask 1 + 4 + 8 + 16 = 29.
uint32_t MaskOf(const TDeal& Deal, const QString& Held) {
    uint32_t Mask = 0;
    for (const int32_t Type : TypesOf(Held)) {
        size_t i = 0;
        while (i < 5 && (Deal[i] != Type || (Mask & (1u << i)) != 0)) {
            ++i;
        }
        // No free slot is left: the deal lacks the card or holds fewer copies than were named.
        if (i == 5) {
            qFatal("'%s' is not held in the deal", qPrintable(Held));
        }
        Mask |= 1u << i;
    }
    return Mask;
}

// Nine pays, royal flush down to pair, separated by commas.
TPayTable PaysOf(const QString& Text) {
    const QStringList Fields = Text.split(',');
    if (Fields.size() != CategoryCount - 1) {
        qFatal("not nine pays: '%s'", qPrintable(Text));
    }
    TPayTable Pays{};
    for (int i = 0; i < Fields.size(); ++i) {
        // The text runs from the best hand down and the table by category number from the bottom
        // up, so field 0 goes to index 9 and field 8 to index 1. Index 0, a hand that wins
        // nothing, keeps its 0.
        Pays[static_cast<size_t>(CategoryCount - 1 - i)] = Fields[i].toLongLong();
    }
    return Pays;
}

// The holds of AnalyzeDeal come ranked, not in mask order, so the place of a mask has to be
// searched. The mask must be among the 32 entries, as the result is used without a check.
const THold& HoldWithMask(const std::array<THold, 32>& Holds, uint32_t Mask) {
    return *std::find_if(Holds.begin(), Holds.end(),
                         [Mask](const THold& Hold) { return Hold.Mask == Mask; });
}

// Every deal of the packs counted by the game's own evaluation of the deal dealt.
TCounts CensusOfClasses(int32_t Packs, const TCategoryLookup& Lookup, int64_t& Weights) {
    TCounts Counts{};
    Weights = 0;
    // One deal stands for all the deals of its class, so its category counts Class.Weight times.
    // Weights adds up the same numbers for the caller, who compares the sum with the number of all
    // deals.
    for (const TDealClass& Class : DealClasses(Packs)) {
        TFiveCards Hand{};
        for (size_t i = 0; i < 5; ++i) {
            Hand[i] = TypeCard(Class.Deal[i]);
        }
        Counts[static_cast<size_t>(Lookup.Category(Hand))] += Class.Weight;
        Weights += Class.Weight;
    }
    return Counts;
}

// The return of a hold is PaySum / Draws; the two are kept apart as whole numbers so that they can
// be compared exactly.
struct TBrute {
    int64_t PaySum = 0;
    int64_t Draws = 0;
};

// Every draw for one hold, straight from EvaluateHand: the first FromRest cards drawn come
// from Rest (the unknown cards, any copies), any others from every card of the packs, as
// after a reshuffle.
TBrute BruteForce(const TDeal& Deal, uint32_t Mask, int32_t Packs,
                  const std::vector<int32_t>& Unknown, TRules Rules, size_t FromRest = 5,
                  const TPayTable& Pays = GamePays()) {
    // Copies are listed one by one, so drawing either of two equal cards counts as two draws, as
    // it does in a real deck.
    std::vector<TCard> Rest;
    for (const int32_t Type : Unknown) {
        Rest.push_back(TypeCard(Type));
    }
    // All 52 * Packs cards, the hand's own and its discards among them, because the reshuffle
    // brings everything back.
    std::vector<TCard> Whole;
    for (const int32_t Type : PacksWithout(Packs, {})) {
        Whole.push_back(TypeCard(Type));
    }
    TFiveCards Hand{};
    size_t Held = 0;
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            // The held cards move to the front and the drawn ones fill the slots after them; the
            // category does not depend on the order.
            Hand[Held++] = TypeCard(Deal[i]);
        }
    }
    const size_t Drawn = 5 - Held;
    // With the default of 5 no draw goes past Rest. With FromRest 2 and one card held, four are
    // drawn: two from Rest and two from Whole.
    const size_t First = std::min(FromRest, Drawn);
    TBrute Result;
    // Fills the slots one after another and tallies the hand when all are filled. A generic lambda
    // cannot name itself, so it is handed itself as Self.
    const auto Draw = [&](auto& Self, size_t Position, size_t From) -> void {
        if (Position == Drawn) {
            int32_t Category = Evaluated(Hand);
            std::array<int32_t, 5> Ranks{};
            bool OneSuit = true;
            for (size_t i = 0; i < 5; ++i) {
                Ranks[i] = Hand[i].Value;
                OneSuit = OneSuit && Hand[i].Suit == Hand[0].Suit;
            }
            std::sort(Ranks.begin(), Ranks.end());
            // The game's evaluation calls a suited ace to five a flush; under the standard rules
            // it is a straight flush. The ace has the value 14 and so comes last among the sorted
            // ranks.
            if (Rules == TRules::Standard && OneSuit && Ranks == std::array{2, 3, 4, 5, 14}) {
                Category = CategoryOf("Straight Flush");
            }
            Result.PaySum += Pays[static_cast<size_t>(Category)];
            ++Result.Draws;
            return;
        }
        const std::vector<TCard>& Source = Position < First ? Rest : Whole;
        // Within one source the index only rises, so each set of cards is drawn once and not in
        // every order. At the switch from Rest to Whole the index starts again at 0. In all that
        // makes C(size of Rest, First) * C(size of Whole, Drawn - First) draws.
        for (size_t i = Position == First ? 0 : From; i < Source.size(); ++i) {
            Hand[Held + Position] = Source[i];
            Self(Self, Position + 1, i + 1);
        }
    };
    Draw(Draw, 0, 0);
    return Result;
}

struct TRun {
    int Status = -1; // -1: did not finish or did not exit normally
    QString Out;
    QString Err;
};

TRun Finish(QProcess& Process) {
    TRun Run;
    // A run that takes longer than 20 seconds or dies by a signal keeps the status -1, which no
    // test expects, so it fails there. Whatever was printed is read in any case.
    if (Process.waitForFinished(20000) && Process.exitStatus() == QProcess::NormalExit) {
        Run.Status = Process.exitCode();
    }
    Run.Out = QString::fromUtf8(Process.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Process.readAllStandardError());
    return Run;
}

// Runs the analyzer built with these tests and waits for it; the arguments go to it as they are,
// without a shell in between.
TRun RunOdds(const QStringList& Arguments) {
    QProcess Process;
    Process.start(QStringLiteral(VANTREL_ODDS_BINARY), Arguments);
    return Finish(Process);
}

} // namespace

// No test keeps state in the class. Those up to restOfDeck call the library directly; the later
// ones start the program.
class TestOdds : public QObject {
    Q_OBJECT

private slots:
    void lookupMatchesEvaluateHand();
    void census_data();
    void census();
    void holdsWorkedByHand_data();
    void holdsWorkedByHand();
    void holdsMatchBruteForce_data();
    void holdsMatchBruteForce();
    void tableMatchesCountingByRank();
    void wholeGame();
    void tableMatchesBruteForce();
    void reshuffleMatchesBruteForce_data();
    void reshuffleMatchesBruteForce();
    void planMatchesExhaustiveSearch_data();
    void planMatchesExhaustiveSearch();
    void restOfDeck_data();
    void restOfDeck();
    void commandLine_data();
    void commandLine();
    void unchangedOutput_data();
    void unchangedOutput();
    void tableWithLeftKeepsColumns();
    void eachHoldListedOnce();
    void version();
    void optionsDocumented();
    void writeErrors_data();
    void writeErrors();
    void threadCountsAgree();
    void neverAborts_data();
    void neverAborts();
    void neverAbortsAtAnyLimit();
};

// Compares four lookups, one for each set of rules and each way of making them, with the game's
// own evaluation over every hand, and proves by the totals at the end that no hand was left out.
void TestOdds::lookupMatchesEvaluateHand() {
    // Made on one thread, and shared out among three as the game makes it.
    const std::array<TCategoryLookup, 2> Game{TCategoryLookup(TRules::Game),
                                              TCategoryLookup(TRules::Game, 3)};
    const std::array<TCategoryLookup, 2> Standard{TCategoryLookup(TRules::Standard),
                                                  TCategoryLookup(TRules::Standard, 3)};
    // Every one-pack hand, and every two-pack hand that holds a card twice; slots rotated so
    // the lookup never sees only sorted hands.
    int64_t OnePack = 0;
    int64_t WithTwin = 0;
    int64_t Wheels = 0;
    int64_t Mismatches = 0;
    TDeal Deal{};
    // Walks through the types in rising order, repeats allowed, so each hand comes up once with
    // its twins side by side.
    const auto Fill = [&](auto& Self, size_t Position, int32_t From) -> void {
        if (Position == 5) {
            TFiveCards Hand{};
            for (size_t i = 0; i < 5; ++i) {
                // The number of hands done so far sets the rotation: after seven hands the shift
                // is 7 % 5 = 2, and card 0 goes to slot 2.
                Hand[(i + static_cast<size_t>(OnePack + WithTwin)) % 5] = TypeCard(Deal[i]);
            }
            bool Twin = false;
            // The types are sorted, so equal cards are neighbours and comparing each with the one
            // before finds every twin.
            for (size_t i = 1; i < 5; ++i) {
                Twin = Twin || Deal[i] == Deal[i - 1];
            }
            ++(Twin ? WithTwin : OnePack);
            const int32_t Expected = Evaluated(Hand);
            // Ranks 0, 1, 2, 3 and 12 are two, three, four, five and ace; together with the
            // verdict "Flush" they make the suited wheel, the one hand on which the two sets of
            // rules part.
            const bool SuitedWheel = Deal[0] / 4 == 0 && Deal[1] / 4 == 1 && Deal[2] / 4 == 2 &&
                                     Deal[3] / 4 == 3 && Deal[4] / 4 == 12 &&
                                     Expected == CategoryOf("Flush");
            Wheels += SuitedWheel ? 1 : 0;
            for (size_t i = 0; i < Game.size(); ++i) {
                // Failures are counted and checked once at the end, since a check inside the
                // lambda would return only from the lambda.
                Mismatches += Game[i].Category(Hand) != Expected ? 1 : 0;
                Mismatches += Standard[i].Category(Hand) !=
                              (SuitedWheel ? CategoryOf("Straight Flush") : Expected);
            }
            return;
        }
        for (int32_t t = From; t < 52; ++t) {
            Deal[Position] = t;
            // Two packs hold a card twice at most, so a third copy in a row is passed over.
            const bool Third = Position >= 2 && Deal[Position - 1] == t && Deal[Position - 2] == t;
            if (!Third) {
                Self(Self, Position + 1, t);
            }
        }
    };
    Fill(Fill, 0, 0);
    QCOMPARE(OnePack, Choose(52, 5));
    // Hands with one twin: 52 cards to double and C(51,3) = 20825 ways for the rest, 1082900.
    // Hands with two twins: C(52,2) = 1326 pairs and 50 single cards, 66300. Together 1149200.
    QCOMPARE(WithTwin, 52 * Choose(51, 3) + Choose(52, 2) * 50);
    // One suited wheel for each suit. None can come from a hand with a twin, as its five ranks all
    // differ.
    QCOMPARE(Wheels, 4);
    QCOMPARE(Mismatches, 0);
}

void TestOdds::census_data() {
    QTest::addColumn<int>("packs");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QList<qint64>>("counts"); // royal flush down to pair; "Nothing" is the rest
    // The classic table; under the game's rules the four suited wheels are flushes.
    QTest::newRow("one pack, standard")
        << 1 << true << QList<qint64>{4, 36, 624, 3744, 5108, 10200, 54912, 123552, 337920};
    QTest::newRow("one pack, game")
        << 1 << false << QList<qint64>{4, 32, 624, 3744, 5112, 10200, 54912, 123552, 337920};
    // Two packs, each card twice: 4 * 2^5 royals; 8 * 4 * 2^5 straight flushes; quads
    // 13 * C(8,4) * 12 * 8 and five of one value 13 * C(8,5); full houses 13 * 12 * C(8,3) *
    // C(8,2); flushes of five ranks 4 * (C(13,5) - 9) * 2^5, with one twin 4 * 13 * C(12,3) * 2^3,
    // with two 4 * C(13,2) * 11 * 2; straights 10 * (8^5 - 4 * 2^5); trips 13 * C(8,3) * C(12,2) *
    // 8^2; two pair C(13,2) * 28^2 * 11 * 8 less the suited ones; jacks or better 4 * 28 * C(12,3)
    // * 8^3 less the suited ones, 16 * C(12,3) * 2^3.
    QTest::newRow("two packs, game")
        << 2 << false
        << QList<qint64>{128, 1024, 88088, 244608, 261968, 326400, 3075072, 5374512, 12587520};
}

// Counts every deal by category in three ways, by Census, by the table and by the weighted deal
// classes, and compares each with the known numbers.
void TestOdds::census() {
    QFETCH(int, packs);
    QFETCH(bool, standard);
    QFETCH(QList<qint64>, counts);
    const TRules Rules = standard ? TRules::Standard : TRules::Game;
    TCounts Expected{};
    // "Nothing" starts as all the deals and loses every paying category. For one pack under the
    // standard rules 2598960 - 536100 = 2062860 remain.
    Expected[CatNothing] = Choose(52 * packs, 5);
    for (int32_t c = CategoryCount - 1; c > CatNothing; --c) {
        // The row lists the royal flush first, so category 9 takes counts[0] and category 1, the
        // pair, counts[8].
        Expected[static_cast<size_t>(c)] = counts[CategoryCount - 1 - c];
        Expected[CatNothing] -= counts[CategoryCount - 1 - c];
    }
    QVERIFY(Census(packs, Rules) == Expected);
    // The table's hands containing nothing, and the deal classes by weight, count all deals.
    QVERIFY(TGameOdds(packs, Rules, 4, GamePays()).AllHands() == Expected);
    // The category counts could agree only by chance if the classes overlapped or left gaps; the
    // sum of the weights must be the number of all deals too.
    int64_t Weights = 0;
    QVERIFY(CensusOfClasses(packs, TCategoryLookup(Rules), Weights) == Expected);
    QCOMPARE(Weights, Choose(52 * packs, 5));
}

void TestOdds::holdsWorkedByHand_data() {
    QTest::addColumn<QString>("deal");
    QTest::addColumn<int>("packs");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("held");
    // Pay sum and draws are given unreduced, as the analysis counts them; a return in lowest terms
    // would not match.
    QTest::addColumn<qint64>("paySum");
    QTest::addColumn<qint64>("draws");
    QTest::addColumn<bool>("best");
    // Of 47: A0 royal, 90 straight flush, seven more of suit 0 flushes, six aces and nines
    // straights, nine jacks, queens and kings pairs: 800 + 50 + 42 + 24 + 9.
    QTest::newRow("four to a royal")
        << "T0 J0 Q0 K0 23" << 1 << false << "T0 J0 Q0 K0" << qint64(925) << qint64(47) << true;
    // Nine of suit 0 make a flush (a straight flush under standard rules for the 50), three
    // fives a straight, three aces a pair.
    QTest::newRow("suited wheel draw") << "A0 20 30 40 91" << 1 << false << "A0 20 30 40"
                                       << qint64(9 * 6 + 12 + 3) << qint64(47) << false;
    QTest::newRow("suited wheel draw, standard")
        << "A0 20 30 40 91" << 1 << true << "A0 20 30 40" << qint64(50 + 8 * 6 + 12 + 3)
        << qint64(47) << false;
    QTest::newRow("royal stands") << "A3 K3 Q3 J3 T3" << 1 << false << "A3 K3 Q3 J3 T3"
                                  << qint64(800) << qint64(1) << true;
    // Of 99: two T0 royals; nineteen more of suit 0 flushes (the twin of a held card too);
    // six tens straights; twenty-four aces, kings, queens, jacks of other suits pairs.
    QTest::newRow("two packs, twin ace") << "A0 A0 K0 Q0 J0" << 2 << false << "A0 K0 Q0 J0"
                                         << qint64(1600 + 19 * 6 + 24 + 24) << qint64(99) << true;
    // Nothing is drawn, so there is a single final hand: five cards of one suit with a twin, a
    // flush, which pays 6.
    QTest::newRow("two packs, suited twins")
        << "A0 A0 K0 Q0 J0" << 2 << false << "A0 A0 K0 Q0 J0" << qint64(6) << qint64(1) << false;
}

// Looks up one hold in the analysis of a deal from full packs and compares it with numbers worked
// out on paper. Then it checks rules that all 32 holds must keep.
void TestOdds::holdsWorkedByHand() {
    QFETCH(QString, deal);
    QFETCH(int, packs);
    QFETCH(bool, standard);
    QFETCH(QString, held);
    QFETCH(qint64, paySum);
    QFETCH(qint64, draws);
    QFETCH(bool, best);
    const TDeal Deal = DealOf(deal);
    const TCategoryLookup Lookup(standard ? TRules::Standard : TRules::Game);
    // The pool handed over still contains the deal itself; the analysis takes the five cards out,
    // which leaves 47 to draw from with one pack and 99 with two.
    const auto Holds = AnalyzeDeal(Deal, FullPool(packs), Lookup, GamePays());
    const THold& Hold = HoldWithMask(Holds, MaskOf(Deal, held));
    QCOMPARE(Hold.PaySum, paySum);
    QCOMPARE(Hold.Draws, draws);
    if (best) {
        // Compares the two returns by cross-multiplying, not the masks, because another hold with
        // the same return may rank first.
        QCOMPARE(Holds[0].PaySum * draws, paySum * Holds[0].Draws);
    }
    // Best first and a fixed order on ties; every hold's finals cover all its draws.
    for (size_t i = 0; i < Holds.size(); ++i) {
        // Each neighbouring pair must be strictly in order, so no two holds may tie in HoldBefore,
        // not even with equal returns.
        QVERIFY(i == 0 || HoldBefore(Holds[i - 1], Holds[i]));
        int64_t Finals = 0;
        for (const int64_t Count : Holds[i].Finals) {
            QVERIFY(Count >= 0);
            Finals += Count;
        }
        // Every draw ends in one category, so the counts by category, the losing hands included,
        // must add up to the draws.
        QCOMPARE(Finals, Holds[i].Draws);
    }
}

void TestOdds::holdsMatchBruteForce_data() {
    QTest::addColumn<QString>("deal");
    QTest::addColumn<int>("packs");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("seen");   // cards not in the rest of the deck
    QTest::addColumn<int>("fewestHeld"); // smaller holds take too long to enumerate here
    // The hand was dealt before a reshuffle in the deal: the deck holds the whole packs, the
    // hand's own cards too, less the seen ones.
    QTest::addColumn<bool>("again");
    // With a fewest of 0 every hold is tried, down to throwing all five cards, which alone takes
    // C(47,5) = 1533939 draws.
    QTest::newRow("high pair") << "J0 J1 42 93 K3" << 1 << false << "" << 0 << false;
    QTest::newRow("wheel cards, standard") << "A2 22 32 42 K1" << 1 << true << "" << 0 << false;
    // From 99 cards, holding two takes C(99,3) = 156849 draws, but holding one already C(99,4) =
    // 3764376, so the smaller holds are left out.
    QTest::newRow("two packs, twins") << "70 70 71 Q2 A3" << 2 << false << "" << 2 << false;
    QTest::newRow("two packs, suited low run") << "A1 21 31 51 51" << 2 << true << "" << 2 << false;
    // The other jacks, a king and the suit's cards gone; three more hands' worth seen.
    QTest::newRow("one pack, others seen")
        << "J0 J1 42 93 K3" << 1 << false << "J2 J3 K0 T0 20 30 50 60 70 A0 A1 A2 Q3 83 73" << 0
        << false;
    QTest::newRow("one pack, seen standard wheel")
        << "A2 22 32 42 K1" << 1 << true << "52 53 51 K0 K2 K3 T2 92 82 72" << 0 << false;
    // Copies of the held values seen: fewer sevens to make four or five of a kind.
    QTest::newRow("two packs, twins, seen")
        << "70 70 71 Q2 A3" << 2 << false << "71 72 73 73 Q2 Q0 A3 A2 20 20 31 41" << 2 << false;
    QTest::newRow("two packs, suited run, seen")
        << "A1 21 31 51 51" << 2 << true << "41 41 A1 21 22 K1" << 2 << false;
    // Thirteen jacks between the hand and the deck.
    QTest::newRow("two packs, a card three times, all in the deck again")
        << "J0 J0 J0 J1 J2" << 2 << false << "" << 3 << true;
    QTest::newRow("one pack, a card twice, in the deck again, others seen")
        << "J0 J0 J1 K1 K2" << 1 << false << "K1 J2 40 41" << 3 << true;
}

// Compares the pay sum and the draws of each hold with a full enumeration, on decks with seen
// cards gone and on decks where the hand's own cards are back.
void TestOdds::holdsMatchBruteForce() {
    QFETCH(QString, deal);
    QFETCH(int, packs);
    QFETCH(bool, standard);
    QFETCH(QString, seen);
    QFETCH(int, fewestHeld);
    QFETCH(bool, again);
    const TRules Rules = standard ? TRules::Standard : TRules::Game;
    const TDeal Deal = DealOf(deal);
    const auto Seen = TypesOf(seen);
    TPool Pool = PoolWithout(packs, Seen);
    for (const int32_t Type : Deal) {
        // The analysis takes the deal out of the pool once. Adding the five cards first cancels
        // that, so the deck it draws from still holds them: with one pack 52 + 5 - 5 = 52, less
        // the seen cards.
        Pool[size_t(Type)] += again ? 1 : 0;
    }
    const auto Holds = AnalyzeDeal(Deal, Pool, TCategoryLookup(Rules), GamePays());
    // The number of cards that can be drawn, in either case the pool less the five dealt.
    const auto Left = static_cast<int64_t>(PoolSize(Pool) - 5);
    const THold* Best = nullptr;
    // Goes through the holds by mask; bit i set means that card i of the deal is kept.
    for (uint32_t Mask = 0; Mask < 32; ++Mask) {
        const int Held = std::popcount(Mask);
        if (Held < fewestHeld) {
            continue;
        }
        const THold& Hold = HoldWithMask(Holds, Mask);
        std::vector<int32_t> Gone = Seen;
        // With the hand back in the deck the inserted range is empty, so only the seen cards are
        // gone; otherwise the hand's own five go too.
        Gone.insert(Gone.end(), Deal.begin(), again ? Deal.begin() : Deal.end());
        const TBrute Brute = BruteForce(Deal, Mask, packs, PacksWithout(packs, Gone), Rules);
        QCOMPARE(Hold.Draws, Choose(Left, 5 - Held));
        QCOMPARE(Hold.Draws, Brute.Draws);
        QCOMPARE(Hold.PaySum, Brute.PaySum);
        // Finds the best hold anew from the single comparisons, apart from the ranking that
        // AnalyzeDeal did.
        if (Best == nullptr || HoldBefore(Hold, *Best)) {
            Best = &Hold;
        }
    }
    // Only when no hold was left out is the best of those tried the best of all.
    if (fewestHeld == 0) {
        QCOMPARE(Holds[0].Mask, Best->Mask);
    }
}

void TestOdds::tableMatchesCountingByRank() {
    // The table (built from every hand) against counting one deal's subsets by rank, and its
    // quick best hold against the full ranking, on random deals of each pack count.
    std::mt19937 Random(20240611);
    for (const int32_t Packs : {1, 2}) {
        for (const TRules Rules : {TRules::Game, TRules::Standard}) {
            const TGameOdds Odds(Packs, Rules, 3, GamePays());
            const TCategoryLookup Lookup(Rules);
            // Compares the subset counts for one deal, then the quick best hold with the first of
            // the full ranking, in its mask, pays, draws and finals.
            const auto Check = [&](const TDeal& Deal) {
                const TSubsetCounts ByRank = SubsetCountsByRanks(Deal, FullPool(Packs), Lookup);
                QVERIFY(Odds.SubsetCounts(Deal) == ByRank);
                // HoldsFromSubsets does not rank its holds, so they are sorted here with the same
                // order that AnalyzeDeal keeps.
                auto Holds = HoldsFromSubsets(ByRank, CardsLeft(Packs), GamePays());
                std::sort(Holds.begin(), Holds.end(), HoldBefore);
                const THold Best = Odds.BestHold(Deal);
                QCOMPARE(Best.Mask, Holds[0].Mask);
                QCOMPARE(Best.PaySum, Holds[0].PaySum);
                QCOMPARE(Best.Draws, Holds[0].Draws);
                QVERIFY(Best.Finals == Holds[0].Finals);
            };
            if (Packs == 2) {
                // Keeping either ace is the same hold: the lower mask is the one shown.
                Check(TDeal{36, 40, 44, 48, 48}); // J0 Q0 K0 A0 A0
            }
            std::vector<int32_t> Pack;
            for (int32_t Type = 0; Type < 52 * Packs; ++Type) {
                // With two packs each type goes in twice, so a shuffled pack can deal twins but
                // never a third copy.
                Pack.push_back(Type % 52);
            }
            for (int Round = 0; Round < 200; ++Round) {
                std::shuffle(Pack.begin(), Pack.end(), Random);
                TDeal Deal{};
                std::copy(Pack.begin(), Pack.begin() + 5, Deal.begin());
                // In every fourth round the deal is squeezed into ranks 0 to 5, two to seven, with
                // suit 1 alone when the round divides by 8 and suits 0 and 1 otherwise. K3, type
                // 47, becomes 47 % 24 / 4 = 5 and then 5 * 4 + 1 = 21, the seven of suit 1.
                if (Round % 4 == 0) {
                    // Crowd the deal into one suit and few ranks, where the rules differ.
                    for (int32_t& Type : Deal) {
                        Type = (Type % 24 / 4) * 4 + (Round % 8 == 0 ? 1 : Type % 2);
                    }
                    // Different cards can fall onto the same type, and a deal with more copies
                    // than there are packs cannot occur, so it is skipped.
                    const bool TooMany = std::any_of(Deal.begin(), Deal.end(), [&](int32_t Type) {
                        return std::count(Deal.begin(), Deal.end(), Type) > Packs;
                    });
                    if (TooMany) {
                        continue;
                    }
                }
                std::sort(Deal.begin(), Deal.end());
                Check(Deal);
            }
        }
    }
}

// Plays the whole game for one pack and checks the number of deals, the number of classes and the
// return, under the standard rules against known values and under the game's rules against the
// standard ones.
void TestOdds::wholeGame() {
    // Turns a result into its return in units of a hundred thousandth of a percent, so 99.5439% is
    // 9954390, or gives -1 if the final hands do not add up to all the draws.
    const auto Return = [](const TGameResult& Game) {
        TUInt128 Paid = 0;
        TUInt128 Finals = 0;
        for (int32_t c = 0; c < CategoryCount; ++c) {
            Paid += Game.Finals[static_cast<size_t>(c)] *
                    static_cast<uint32_t>(GamePays()[static_cast<size_t>(c)]);
            Finals += Game.Finals[static_cast<size_t>(c)];
        }
        // Each deal's finals are brought to the common Scale, so Deals * Scale is the total number
        // of draws, and Paid / All is the return. The products are kept in 128 bits, which 64
        // might not hold.
        const TUInt128 All =
            TUInt128(static_cast<uint64_t>(Game.Deals)) * static_cast<uint64_t>(Game.Scale);
        // Every deal's draws are counted, each once.
        return Finals == All ? static_cast<int64_t>((Paid * 20000000 + All) / (All * 2)) : -1;
    };
    const TGameResult Standard = TGameOdds(1, TRules::Standard, 4, GamePays()).Game({});
    QCOMPARE(Standard.Deals, Choose(52, 5));
    QCOMPARE(Standard.Classes, 134459); // the classes of 5-card deals under renaming of suits
    // The published return of the 9/6 table under optimal play, 99.5439%.
    QCOMPARE(Return(Standard), 9954390);
    // The suited wheel paying as a flush only takes return away.
    const int64_t Game = Return(TGameOdds(1, TRules::Game, 4, GamePays()).Game({}));
    // Must be strictly below the standard return, as the two rules differ only in the pay of four
    // hands; it also catches the -1 of a sum that does not add up.
    QVERIFY(Game > 0 && Game < 9954390);
}

// Works out every hold of five hands by enumeration and compares with RoundHolds the best hold,
// the hold that would be best against a fresh deck, and the loss between the two.
void TestOdds::tableMatchesBruteForce() {
    // A real five-hand deal from one shuffled pack; each hand draws from the 27 cards that no
    // hand holds, and the second and fifth hands would hold otherwise against a fresh deck.
    const QStringList Hands{"61 J3 93 42 Q0", "43 20 63 52 A2", "60 40 J2 K0 T1", "K1 80 91 72 50",
                            "71 Q3 92 90 A1"};
    std::vector<TDeal> Deals;
    std::vector<int32_t> AllDealt;
    for (const QString& Hand : Hands) {
        Deals.push_back(DealOf(Hand));
        AllDealt.insert(AllDealt.end(), Deals.back().begin(), Deals.back().end());
    }
    const TCategoryLookup Lookup(TRules::Game);
    // The 25 cards dealt leave 27, and each hand is judged as drawing from all of them, not from
    // what the other hands leave over.
    const auto Table = RoundHolds(Deals, PoolWithout(1, AllDealt), 1, Lookup, GamePays());
    QCOMPARE(Table.size(), size_t(5));
    int FreshLines = 0;
    for (size_t h = 0; h < Deals.size(); ++h) {
        const TDeal& Deal = Deals[h];
        std::array<THold, 32> Holds{};
        uint32_t Best = 0;
        for (uint32_t Mask = 0; Mask < 32; ++Mask) {
            const TBrute Brute = BruteForce(Deal, Mask, 1, PacksWithout(1, AllDealt), TRules::Game);
            // Throwing all five cards gives C(27,5) = 80730 draws, few enough to try every mask.
            QCOMPARE(Brute.Draws, Choose(27, 5 - std::popcount(Mask)));
            Holds[Mask] = THold{Mask, {}, Brute.Draws, Brute.PaySum};
            // Only a strictly better hold replaces the best so far. At mask 0 the hold is compared
            // with itself, which changes nothing.
            Best = HoldBefore(Holds[Mask], Holds[Best]) ? Mask : Best;
        }
        const TRoundHand& Hand = Table[h];
        QVERIFY(Hand.Deal == Deal);
        QCOMPARE(Hand.Hold.Mask, Best);
        QCOMPARE(Hand.Hold.PaySum, Holds[Best].PaySum);
        QCOMPARE(Hand.Hold.Draws, Holds[Best].Draws);
        // With one pack, holds of different masks keep different cards.
        const uint32_t Fresh = AnalyzeDeal(Deal, FullPool(1), Lookup, GamePays())[0].Mask;
        QCOMPARE(Hand.Other.has_value(), Fresh != Best);
        if (Fresh == Best) {
            continue;
        }
        ++FreshLines;
        const THold& Other = Holds[Fresh];
        QCOMPARE(Hand.Other->Mask, Fresh);
        QCOMPARE(Hand.Other->PaySum, Other.PaySum);
        QCOMPARE(Hand.Other->Draws, Other.Draws);
        // Less = Best - Other, exactly.
        const auto Big = [](int64_t Value) { return TBigUInt(static_cast<uint64_t>(Value)); };
        // The numerator of Best - Other over the product of both draw counts. It is positive
        // because the other hold is worse against the cards really left.
        const int64_t Less = Holds[Best].PaySum * Other.Draws - Other.PaySum * Holds[Best].Draws;
        QVERIFY(Less > 0);
        // Less / (Best draws * Other draws) = Numerator / Denominator, multiplied out in big
        // integers, so the fraction may be reduced or not.
        QVERIFY(Big(Less) * Hand.OtherLess.Denominator ==
                Hand.OtherLess.Numerator * Big(Holds[Best].Draws) * Big(Other.Draws));
    }
    // Makes sure the branch above was really taken: just two of the five hands would hold
    // otherwise against a fresh deck.
    QCOMPARE(FreshLines, 2);
}

void TestOdds::reshuffleMatchesBruteForce_data() {
    QTest::addColumn<QString>("deal");
    QTest::addColumn<int>("packs");
    QTest::addColumn<bool>("standard");
    // The cards the deck holds some of; empty: all but the deal. With a reshuffle in the deal,
    // the cards dealt before it are among them again.
    QTest::addColumn<QString>("unknown");
    QTest::addColumn<int>("left");
    // Cards that the hands before this one draw first. They use up the cards left, so this hand
    // gets left - before of them, or none if that is negative.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("fewestHeld"); // smaller holds take too long to enumerate here
    QTest::addColumn<QString>("pays");   // empty: the game's
    // Two of the twelve unknown cards are left: the draws of four and three cards straddle
    // the reshuffle, after which the other jacks may come back.
    QTest::newRow("two left of twelve")
        << "J0 J1 42 93 K3" << 1 << false << "J2 Q0 Q1 T2 92 80 71 63 52 A3 K2 30" << 2 << 0 << 1
        << "";
    // The hands before take more than are left: every card comes from the whole pack, the
    // hand's own and its discards too.
    QTest::newRow("reshuffled before its turn")
        << "J0 J1 42 93 K3" << 1 << false << "" << 3 << 5 << 1 << "";
    QTest::newRow("three of six left after the hands before, standard")
        << "A0 20 30 40 91" << 1 << true << "50 51 53 A1 90 K0 Q2 J3 T0 60" << 6 << 3 << 0 << "";
    QTest::newRow("four left, 8/5 pays, standard")
        << "A0 20 30 40 91" << 1 << true << "50 51 52 A1 A2 90 K0 Q2 J3 T0 60 70 80 33" << 4 << 0
        << 0 << "800,50,25,8,5,4,3,2,1";
    QTest::newRow("two packs, twins, one left")
        << "70 70 71 Q2 A3" << 2 << false
        << "60 71 72 72 73 Q0 Q0 Q1 Q3 A0 A1 A3 20 31 41 51 K2 K2 J1 90" << 1 << 0 << 2 << "";
    // The hand was dealt before a reshuffle in the middle of the deal, so it may draw its own
    // cards again; three are left before the next one.
    QTest::newRow("dealt before the reshuffle")
        << "J0 J1 42 93 K3" << 1 << false << "J0 42 K3 Q0 Q1 T2 92 80 71 63 52 A3" << 3 << 0 << 0
        << "";
    QTest::newRow("two packs, none left, standard")
        << "A1 21 31 51 51" << 2 << true << "" << 0 << 0 << 3 << "";
}

// Checks the holds of a hand when the deck may run out during its draw: the first cards come from
// the rest of the deck, the others from full packs after the reshuffle.
void TestOdds::reshuffleMatchesBruteForce() {
    QFETCH(QString, deal);
    QFETCH(int, packs);
    QFETCH(bool, standard);
    QFETCH(QString, unknown);
    QFETCH(int, left);
    QFETCH(int, before);
    QFETCH(int, fewestHeld);
    QFETCH(QString, pays);
    const TRules Rules = standard ? TRules::Standard : TRules::Game;
    const TPayTable Pays = pays.isEmpty() ? GamePays() : PaysOf(pays);
    const TDeal Deal = DealOf(deal);
    // Without a list, everything but the hand is unknown. A given list may contain the hand's own
    // cards, for a hand dealt before an earlier reshuffle.
    const std::vector<int32_t> Unknown =
        unknown.isEmpty() ? PacksWithout(packs, {Deal.begin(), Deal.end()}) : TypesOf(unknown);
    TPool Rest{};
    for (const int32_t Type : Unknown) {
        ++Rest[static_cast<size_t>(Type)];
    }
    // The deck is part of the unknown cards, so it cannot hold more than there are; a row that
    // breaks this is wrong itself.
    QVERIFY(left <= PoolSize(Rest));
    const TCategoryLookup Lookup(Rules);
    const THoldsByLeft ByLeft = HoldsByCardsLeft(Deal, Rest, packs, Lookup, Pays);
    const int Remaining = left - before;
    // The result is kept by the number of cards left when the hand draws, 0 to 5, as a hand takes
    // five at most. With 6 left and 3 drawn before, entry 3 applies; with 3 left and 5 drawn
    // before, entry 0.
    const auto& Holds = ByLeft[static_cast<size_t>(std::clamp(Remaining, 0, 5))];
    for (uint32_t Mask = 0; Mask < 32; ++Mask) {
        if (std::popcount(Mask) < fewestHeld) {
            continue;
        }
        const TBrute Brute = BruteForce(Deal, Mask, packs, Unknown, Rules,
                                        static_cast<size_t>(std::max(Remaining, 0)), Pays);
        const THold& Hold = Holds[Mask];
        // These holds stand in mask order and are not ranked, so the mask is also the index.
        QCOMPARE(Hold.Mask, Mask);
        QCOMPARE(Hold.Draws, Brute.Draws);
        QCOMPARE(Hold.PaySum, Brute.PaySum);
        QCOMPARE(std::accumulate(Hold.Finals.begin(), Hold.Finals.end(), int64_t{0}), Hold.Draws);
    }
    // With five or more left no reshuffle comes: the same holds as drawing from the rest alone.
    TPool Dealt = Rest;
    for (const int32_t Type : Deal) {
        // AnalyzeDeal expects the dealt cards in its pool and takes them out again, while Rest is
        // without them, so they are added first.
        ++Dealt[static_cast<size_t>(Type)];
    }
    for (const THold& Plain : AnalyzeDeal(Deal, Dealt, Lookup, Pays)) {
        // Entry 5 covers every case without a reshuffle, and the plain analysis must match it hold
        // for hold, category by category.
        const THold& Hold = ByLeft[5][Plain.Mask];
        QCOMPARE(Hold.PaySum, Plain.PaySum);
        QCOMPARE(Hold.Draws, Plain.Draws);
        QVERIFY(Hold.Finals == Plain.Finals);
    }
}

void TestOdds::planMatchesExhaustiveSearch_data() {
    QTest::addColumn<QStringList>("hands");
    QTest::addColumn<int>("packs");
    // Cards left in the deck when the first hand draws; each hand uses up as many as it throws
    // away.
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("aloneDiffers"); // some hand's best hold alone is not the plan's
    // Hand 1 gives up its pair draw so that hand 2 draws after the reshuffle, where all four
    // threes are back.
    QTest::newRow("two hands, the second after the reshuffle")
        << QStringList{"43 62 41 J2 Q3", "83 A1 J0 A2 A3"} << 1 << 4 << true;
    // Hand 1 throwing its queens away or hand 2 its aces: the same total, the lower mask wins.
    QTest::newRow("three hands, a tie")
        << QStringList{"52 K0 T3 Q3 Q2", "A2 A3 92 22 71", "73 T0 81 83 80"} << 1 << 8 << true;
    QTest::newRow("three hands, two packs, twins")
        << QStringList{"50 J0 K3 31 80", "91 72 21 73 Q3", "J3 71 71 Q1 Q1"} << 2 << 4 << true;
    // The second hand throws its jack away so that the third draws to its flush after the
    // reshuffle, from all thirteen cards of its suit, its own four among them.
    QTest::newRow("three hands, the second gives way")
        << QStringList{"A1 41 J1 72 22", "J2 63 43 T3 31", "91 A3 Q3 53 73"} << 1 << 8 << true;
    // Three hands draw 15 cards at most, so with 15 left no hand meets the reshuffle. No hand can
    // then help another, and each keeps its own best hold.
    QTest::newRow("three hands, no reshuffle")
        << QStringList{"A1 41 J1 72 22", "J2 63 43 T3 31", "91 A3 Q3 53 73"} << 1 << 15 << false;
}

// Finds the best holds for a whole round by trying every combination and compares the plan with
// it, first the total and then hand by hand, with the hold best for each hand alone and what that
// would cost the table.
void TestOdds::planMatchesExhaustiveSearch() {
    QFETCH(QStringList, hands);
    QFETCH(int, packs);
    QFETCH(int, left);
    QFETCH(bool, aloneDiffers);
    std::vector<TDeal> Deals;
    std::vector<int32_t> Dealt;
    for (const QString& Hand : hands) {
        Deals.push_back(DealOf(Hand));
        Dealt.insert(Dealt.end(), Deals.back().begin(), Deals.back().end());
    }
    const size_t Count = Deals.size();
    // No hand may draw a card that any of them was dealt, so one pool serves all the hands.
    const TPool Rest = PoolWithout(packs, Dealt);
    const TCategoryLookup Lookup(TRules::Game);
    std::vector<THoldsByLeft> Holds;
    for (const TDeal& Deal : Deals) {
        Holds.push_back(HoldsByCardsLeft(Deal, Rest, packs, Lookup, GamePays()));
    }
    // The hold of hand h when the hands before it drew Before cards. With 4 left and 3 drawn, one
    // card still comes from the old deck; with 5 drawn, none does.
    const auto HoldAt = [&](size_t h, int32_t Before, uint32_t Mask) -> const THold& {
        return Holds[h][static_cast<size_t>(std::clamp(left - Before, 0, 5))][Mask];
    };
    // Every return over one common denominator; below 2^100, no sum of three of at most 800
    // times it can overflow.
    TUInt128 Common = 1;
    for (size_t h = 0; h < Count; ++h) {
        // Hands before h draw at most five cards each, so these are all the counts that can occur
        // for hand h.
        for (int32_t Before = 0; Before <= 5 * static_cast<int32_t>(h); ++Before) {
            for (uint32_t Mask = 0; Mask < 32; ++Mask) {
                const auto Draws = static_cast<TUInt128>(HoldAt(h, Before, Mask).Draws);
                TUInt128 A = Common;
                TUInt128 B = Draws;
                // Euclid's algorithm, which leaves the greatest common divisor in A. For 6 and 4
                // the pair goes 6, 4, then 4, 2, then 2, 0, and the common multiple becomes 6 / 2
                // * 4 = 12.
                while (B != 0) {
                    A %= B;
                    std::swap(A, B);
                }
                QVERIFY(!__builtin_mul_overflow(Common / A, Draws, &Common));
            }
        }
    }
    QVERIFY(Common < TUInt128(1) << 100);
    // The return of a hold as a whole number of parts of Common. The division leaves no remainder,
    // since every count of draws went into Common, so sums and comparisons are exact.
    const auto Value = [&](size_t h, int32_t Before, uint32_t Mask) {
        const THold& Hold = HoldAt(h, Before, Mask);
        return static_cast<TUInt128>(Hold.PaySum) * (Common / static_cast<TUInt128>(Hold.Draws));
    };
    // The best total of the hands from h on, every mask of each tried in order, the first best
    // kept: the lowest mask of the first hand that differs wins a tie.
    const auto Search = [&](size_t From, int32_t FromBefore, TUInt128 Earlier,
                            std::vector<uint32_t> Masks) {
        TUInt128 Best = 0;
        std::vector<uint32_t> BestMasks;
        const auto Try = [&](auto& Self, size_t h, int32_t Before, TUInt128 Sum) -> void {
            if (h == Count) {
                // An empty result takes the first combination even when its sum is 0; after that
                // only a strictly higher sum counts, which keeps the earliest of equals.
                if (BestMasks.empty() || Sum > Best) {
                    Best = Sum;
                    BestMasks = Masks;
                }
                return;
            }
            for (uint32_t Mask = 0; Mask < 32; ++Mask) {
                Masks[h] = Mask;
                // A hand draws one card for each that it does not keep, and this moves the next
                // hand closer to the reshuffle.
                Self(Self, h + 1, Before + 5 - std::popcount(Mask), Sum + Value(h, Before, Mask));
            }
        };
        Try(Try, From, FromBefore, Earlier);
        return std::pair{Best, BestMasks};
    };
    // The whole round from its start; three hands make 32 * 32 * 32 = 32768 combinations.
    const auto [Best, BestMasks] = Search(0, 0, 0, std::vector<uint32_t>(Count));
    const TRoundPlan Plan = PlanRound(Deals, Rest, packs, left, Lookup, GamePays());
    QCOMPARE(Plan.Hands.size(), Count);
    // The plan's total as a fraction must equal Best / Common; multiplying out avoids reducing
    // either side.
    QVERIFY(Plan.Total.Numerator * TBigUInt(Common) == TBigUInt(Best) * Plan.Total.Denominator);
    bool Differs = false;
    int32_t Before = 0;
    TUInt128 Earlier = 0;
    for (size_t h = 0; h < Count; ++h) {
        const TRoundHand& Hand = Plan.Hands[h];
        QVERIFY(Hand.Deal == Deals[h]);
        QCOMPARE(Hand.Hold.Mask, BestMasks[h]);
        // The count drawn before a hand follows from the masks planned for the earlier hands, and
        // hand 0 always has 0.
        QCOMPARE(Hand.DrawnBefore, Before);
        QCOMPARE(Hand.Hold.PaySum, HoldAt(h, Before, BestMasks[h]).PaySum);
        QCOMPARE(Hand.Hold.Draws, HoldAt(h, Before, BestMasks[h]).Draws);
        // Best for this hand alone: the highest return, the lowest mask on a tie.
        uint32_t Alone = 0;
        for (uint32_t Mask = 1; Mask < 32; ++Mask) {
            Alone = Value(h, Before, Mask) > Value(h, Before, Alone) ? Mask : Alone;
        }
        // Compared by the cards kept and not by the mask, as keeping either of two twins is the
        // same hold and must not be shown as another.
        const bool Other = HoldKey(Deals[h], Alone) != HoldKey(Deals[h], BestMasks[h]);
        QCOMPARE(Hand.Other.has_value(), Other);
        if (Other) {
            Differs = true;
            QCOMPARE(Hand.Other->Mask, Alone);
            // The hands before as planned, this one alone, the ones after at their best.
            std::vector<uint32_t> Masks = BestMasks;
            Masks[h] = Alone;
            const TUInt128 With = Search(h + 1, Before + 5 - std::popcount(Alone),
                                         Earlier + Value(h, Before, Alone), Masks)
                                      .first;
            // No choice can beat the best total, so the subtraction below cannot wrap around in
            // the unsigned type.
            QVERIFY(Best >= With);
            QVERIFY(Hand.OtherLess.Numerator * TBigUInt(Common) ==
                    TBigUInt(Best - With) * Hand.OtherLess.Denominator);
        }
        // Carries the planned hold on, so the next hand is judged with the sum and the draws that
        // really come before it.
        Earlier += Value(h, Before, BestMasks[h]);
        Before += 5 - std::popcount(BestMasks[h]);
    }
    // Shows that the row does what it was chosen for: in the rows with a reshuffle some hand gives
    // way to the table, without one none does.
    QCOMPARE(Differs, aloneDiffers);
}

void TestOdds::restOfDeck_data() {
    QTest::addColumn<int>("packs");
    QTest::addColumn<QString>("dealt");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("fault"); // "back", "dealt" or "seen" and its card; empty: none
    const QString Hand = "J0 J1 42 93 K3";
    QTest::newRow("hand and seen out") << 1 << Hand << "A0 A1" << "" << "";
    // One pack has a single J0, and the fault has to name the list in which the surplus copy
    // stands, here the dealt cards.
    QTest::newRow("a card dealt twice") << 1 << Hand + " J0" << "" << "" << "dealt J0";
    // Two packs cover both dealt copies, so it is the seen one that makes three.
    QTest::newRow("twice with two packs") << 2 << Hand + " J0" << "J0" << "" << "seen J0";
    QTest::newRow("seen twice") << 1 << Hand << "A0 A0" << "" << "seen A0";
    QTest::newRow("seen and dealt") << 1 << Hand << "J1" << "" << "seen J1";
    // Dealt before a reshuffle in the middle of the deal, a card can be dealt again.
    QTest::newRow("back, dealt again") << 1 << Hand + " J0" << "" << "J0" << "";
    QTest::newRow("back among the seen cards") << 1 << Hand << "A0 J1" << "J1 A0" << "";
    QTest::newRow("back named more often than given") << 1 << Hand << "A0" << "A0 A0" << "back A0";
    QTest::newRow("back never given") << 1 << Hand << "" << "J0 Q2" << "back Q2";
}

// Checks how the dealt, seen and returned cards are taken out of the packs. The answer is either
// the pool that is left or the first fault, with its kind and its card.
void TestOdds::restOfDeck() {
    QFETCH(int, packs);
    QFETCH(QString, dealt);
    QFETCH(QString, seen);
    QFETCH(QString, back);
    QFETCH(QString, fault);
    const auto Rest = RestOfDeck(packs, TypesOf(dealt), TypesOf(seen), TypesOf(back));
    if (!fault.isEmpty()) {
        QVERIFY(std::holds_alternative<TDeckFault>(Rest));
        const TDeckFault Fault = std::get<TDeckFault>(Rest);
        const char* Kind = Fault.Kind == TDeckFault::TKind::Back    ? "back"
                           : Fault.Kind == TDeckFault::TKind::Dealt ? "dealt"
                                                                    : "seen";
        // Kind and card are compared as one text, so the right card with the wrong list fails too.
        QCOMPARE(QString(Kind) + " " + QString::fromStdString(CardText(TypeCard(Fault.Type))),
                 fault);
        return;
    }
    QVERIFY(std::holds_alternative<TPool>(Rest));
    // Out are the cards given, but for those back in the deck: each card counted on its own.
    TPool Expected = FullPool(packs);
    for (const int32_t t : TypesOf(dealt + " " + seen)) {
        // Every copy given comes out once and every copy back goes in once. In the row with J0
        // dealt twice and back once, one pack has 1 - 2 + 1 = 0 of it left.
        --Expected[size_t(t)];
    }
    for (const int32_t t : TypesOf(back)) {
        ++Expected[size_t(t)];
    }
    QCOMPARE(std::get<TPool>(Rest), Expected);
}

// Each row is one call of the program. A status of 0 means the text is looked for in its output,
// and 2, a call it refuses, in its errors.
void TestOdds::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // expected in standard output, or in errors on failure
    const QString Hand = "J0 J1 42 93 K3";
    QTest::newRow("four cards") << QStringList{"hand", "J0 J1 42 93"} << 2 << "five cards, not 4";
    QTest::newRow("six cards") << QStringList{"hand", "J0 J1 42 93 K3 K2"} << 2
                               << "five cards, not 6";
    QTest::newRow("unknown rank") << QStringList{"hand", "J0 J1 42 93 X3"} << 2
                                  << "'X3' has an unknown rank";
    QTest::newRow("unknown suit") << QStringList{"hand", "J0 J1 42 93 K4"} << 2
                                  << "'K4' has an unknown suit";
    QTest::newRow("no card") << QStringList{"hand", "J0 J1 42 93 K33"} << 2 << "'K33' is no card";
    QTest::newRow("twice, one pack") << QStringList{"hand", "J0 J1 42 J0 K3"} << 2
                                     << "J0 is dealt twice, but one pack holds it once";
    QTest::newRow("three times, two packs")
        << QStringList{"hand", "J0 J0 42 J0 K3", "--packs", "2"} << 2
        << "J0 is dealt 3 times, but two packs hold it twice";
    QTest::newRow("seen card in the hand")
        << QStringList{"hand", Hand, "--seen", "Q0 J1"} << 2
        << "J1 is dealt or seen twice, but one pack holds it once";
    QTest::newRow("seen twice, one pack") << QStringList{"hand", Hand, "--seen", "Q0", "--seen=q0"}
                                          << 2 << "Q0 is dealt or seen twice";
    QTest::newRow("seen a third time, two packs")
        << QStringList{"hand", Hand, "--seen", "J1 J1", "--packs", "2"} << 2
        << "J1 is dealt or seen 3 times, but two packs hold it twice";
    QString AllButFour;
    // Collects every card but the hand's five and types 0 to 3, the twos: 43 seen cards, which
    // leave just 4 to draw from.
    for (int32_t Type = 0; Type < 52; ++Type) {
        const QString Card = QString::fromStdString(CardText(TypeCard(Type)));
        if (!Hand.contains(Card) && Type >= 4) {
            AllButFour += Card + " ";
        }
    }
    QTest::newRow("too few cards left") << QStringList{"hand", Hand, "--seen", AllButFour} << 2
                                        << "leave 4 cards to draw from, fewer than five";
    QTest::newRow("too few cards left for a table")
        << QStringList{"table", Hand, "--seen", AllButFour} << 2
        << "the hands and the seen cards leave 4 cards to draw from, fewer than five";
    QTest::newRow("few cards left for a table, then the reshuffle")
        << QStringList{"table", Hand, "--seen", AllButFour, "--left", "4"} << 0
        << "(one pack, game rules; 43 cards seen; 4 cards left in the deck, any of the 4 neither "
           "in a hand nor seen; then all 52 after the reshuffle)\n";
    QTest::newRow("unknown card in a table")
        << QStringList{"table", Hand, "A0 A1 22 33 XY"} << 2 << "'XY' has an unknown rank";
    QTest::newRow("three copies across a table")
        << QStringList{"table", "J0 J0 42 93 K3", "J0 A1 22 33 43", "--packs", "2"} << 2
        << "J0 is dealt 3 times, but two packs hold it twice";
    QTest::newRow("a card twice across a table")
        << QStringList{"table", Hand, "A0 A1 22 33 42"} << 2 << "42 is dealt twice";
    // A card dealt again after a reshuffle in the middle of the deal looks the same.
    QTest::newRow("a card twice, the ways out")
        << QStringList{"table", Hand, "A0 A1 22 33 42"} << 2
        << "42 is dealt twice, but one pack holds it once (--packs 2; after a reshuffle in the "
           "middle of the deal, --left and --back)\n";
    QTest::newRow("a card three times, the way out")
        << QStringList{"hand", Hand, "--seen", "J1 J1", "--packs", "2"} << 2
        << "two packs hold it twice (after a reshuffle in the middle of the deal, --left and "
           "--back)\n";
    QTest::newRow("short hand in a table")
        << QStringList{"table", Hand, "A0 A1 22 33"} << 2 << "hand 2: a hand is five cards, not 4";
    QTest::newRow("six hands") << QStringList{"table",          Hand,
                                              "A0 A1 22 33 43", "52 62 71 80 92",
                                              "T0 T1 T2 T3 K0", "20 21 Q2 Q3 53",
                                              "A2 A3 30 31 32"}
                               << 2 << "a table has at most five hands, not 6";
    QTest::newRow("no hands") << QStringList{"table"} << 2 << "table needs the hands";
    QTest::newRow("empty argument") << QStringList{"", "hand", Hand} << 2 << "argument 1 is empty";
    QTest::newRow("empty card argument")
        << QStringList{"hand", "J0 J1 42", "", "93 K3"} << 2 << "argument 3 is empty";
    QTest::newRow("unknown word") << QStringList{"census", "extra"} << 2
                                  << "unexpected argument 'extra'";
    QTest::newRow("unknown option")
        << QStringList{"census", "--fast"} << 2 << "unknown option '--fast'";
    QTest::newRow("control characters escaped")
        << QStringList{"hand", "J0 J1 42 93 \x1b[2J\x07\x7f\\"} << 2
        << "'\\x1b[2J\\x07\\x7f\\\\' is no card";
    QTest::newRow("a C1 control escaped, a letter kept")
        << QStringList{"deal\u009b" + QString::fromLatin1("\xe9")} << 2
        << "unknown command 'deal\\xc2\\x9b\u00e9'";
    QTest::newRow("threads outside game")
        << QStringList{"hand", Hand, "--threads", "2"} << 2
        << "--threads is for the game, strategy and rounds commands, and hand --card";
    QTest::newRow("seen outside hand") << QStringList{"census", "--seen", "A0"} << 2
                                       << "--seen is for the hand and table commands";
    QTest::newRow("no threads") << QStringList{"game", "--threads", "0"} << 2
                                << "bad value '0' for --threads";
    QTest::newRow("bad packs") << QStringList{"game", "--packs", "3"} << 2
                               << "bad value '3' for --packs";
    QTest::newRow("bad rules") << QStringList{"game", "--rules=jacks"} << 2
                               << "bad value 'jacks' for --rules";
    QTest::newRow("unknown command") << QStringList{"deal"} << 2 << "unknown command 'deal'";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "vantrel-odds census";
    // The options' lines: names beside the text, which wraps where it breaks.
    QTest::newRow("help, a long name")
        << QStringList{"--help"} << 0
        << "\n  --rules game|standard\n                       game (default): this game's rules";
    // Lines of 90 columns, and one broken shorter where the text says so.
    QTest::newRow("help, lines full and broken")
        << QStringList{"--help"} << 0
        << "\n  --left N             (hand, table) N cards are left in the deck before it is "
           "reshuffled,\n";
    QTest::newRow("help, where an option goes and a line broken")
        << QStringList{"--help"} << 0
        << "\n  --threads N          (game, strategy, rounds, hand --card) threads to use, 1 to "
           "1024;\n"
           "                       default: one per processor\n  --lines L            "
           "(strategy, hand --card) the best card of at most L lines, 1 to\n"
           "                       1024, above the last, to discard everything; default";
    QTest::newRow("help, what an option needs")
        << QStringList{"--help"} << 0
        << "\n  --before B           (hand, with --left) B cards go to the hands before this "
           "one, 0 to\n                       20; when";
    QTest::newRow("help, one hand or more at a table")
        << QStringList{"--help"} << 0 << "\n  vantrel-odds table \"HAND\"... [--seen";
    // The suit numbers are those of the picture files: suit 2 runs from 127 (its ace).
    QTest::newRow("help names the pictures")
        << QStringList{"hand", "-h"} << 0 << "2: 127.png (ace) to 139.png (king), a red heart\n";
    // The best hold comes first, here the draw to the royal with 925 / 47 = 19.680851, the pay sum
    // worked by hand in the library tests.
    QTest::newRow("best hold first") << QStringList{"hand", "T0 J0 Q0 K0 23"} << 0
                                     << "Hold               Expected return  Exact\nT0 J0 Q0 K0    "
                                        "          19.680851  925/47\n";
    QTest::newRow("lower case ranks") << QStringList{"hand", "t0 j0 q0 k0 23"} << 0
                                      << "\nT0 J0 Q0 K0              19.680851  925/47\n";
    QTest::newRow("seen cards counted")
        << QStringList{"hand", Hand, "--seen", "J2 j3", "--seen=a0"} << 0
        << "(one pack, game rules; 3 cards seen; drawing from 44 "
           "cards)";
    // Cards may be split over several arguments in any way; they are joined before they are
    // counted. Two packs less the five make 99.
    QTest::newRow("twins with two packs, cards apart")
        << QStringList{"hand", "A0", "A0 K0", "Q0", "J0", "--packs=2"} << 0
        << "(two packs, game rules; drawing from 99 cards)";
    QTest::newRow("census") << QStringList{"census", "--rules", "standard"} << 0
                            << "Straight Flush             36  0.0000138517\n";
    // 13 * C(8,4) * 12 * 8 = 87360 hands with four of a value and 13 * C(8,5) = 728 with five make
    // 88088.
    QTest::newRow("five of one value are four of a kind")
        << QStringList{"census", "--packs", "2"} << 0 << "Four of a Kind          88088";
    QTest::newRow("left, not a number")
        << QStringList{"hand", Hand, "--left", "x"} << 2 << "bad value 'x' for --left";
    QTest::newRow("left, negative")
        << QStringList{"hand", Hand, "--left=-1"} << 2 << "bad value '-1' for --left";
    QTest::newRow("left, past two packs")
        << QStringList{"hand", Hand, "--left", "105", "--packs", "2"} << 2
        << "bad value '105' for --left";
    QTest::newRow("left, more than the cards not in the hand")
        << QStringList{"hand", Hand, "--left", "48"} << 2
        << "--left 48 is more than the 47 cards not in the hand";
    QTest::newRow("left, more than the cards not dealt or seen")
        << QStringList{"table", Hand, "A0 A1 22 33 43", "--seen", "T0", "--left", "42"} << 2
        << "--left 42 is more than the 41 cards neither in a hand nor seen";
    QTest::newRow("left, more than the cards no hand holds")
        << QStringList{"table", Hand, "A0 A1 22 33 43", "--left", "43"} << 2
        << "--left 43 is more than the 42 cards no hand holds\n";
    QTest::newRow("left outside hand and table")
        << QStringList{"game", "--left", "3"} << 2 << "--left is for the hand and table commands";
    QTest::newRow("before without left")
        << QStringList{"hand", Hand, "--before", "2"} << 2 << "--before needs --left";
    QTest::newRow("before, past four hands' draws")
        << QStringList{"hand", Hand, "--left", "5", "--before", "21"} << 2
        << "bad value '21' for --before";
    QTest::newRow("before, empty") << QStringList{"hand", Hand, "--left", "5", "--before="} << 2
                                   << "bad value '' for --before";
    QTest::newRow("before outside hand")
        << QStringList{"table", Hand, "--left", "5", "--before", "1"} << 2
        << "--before is for the hand command";
    QTest::newRow("back outside hand and table") << QStringList{"census", "--back", "A0"} << 2
                                                 << "--back is for the hand and table commands";
    QTest::newRow("back without left")
        << QStringList{"hand", Hand, "--back", "J0"} << 2 << "--back needs --left";
    QTest::newRow("back, a card not in the hand")
        << QStringList{"hand", Hand, "--back", "J0 J2", "--left", "5"} << 2
        << "--back names J2 more often than the hand holds it";
    // The other hands of the round are seen cards: those dealt before the reshuffle too.
    QTest::newRow("back, the other hands' cards given as seen")
        << QStringList{"hand", Hand, "--seen", "A0 A1", "--back", "A1 J0", "--left", "5"} << 0
        << "(one pack, game rules; 2 cards seen; 2 cards dealt before the reshuffle; 5 cards "
           "left in the deck: every card drawn comes from the 47 neither dealt since the "
           "reshuffle nor seen)\n";
    QTest::newRow("back, a card neither in the hand nor seen")
        << QStringList{"hand", Hand, "--seen", "A0", "--back", "A2", "--left", "5"} << 2
        << "--back names A2 more often than the hand and --seen hold it";
    QTest::newRow("back, a card more often than the table holds it")
        << QStringList{"table", Hand, "A0 A1 22 33 43", "--back", "A0 A0", "--left", "5"} << 2
        << "--back names A0 more often than the table holds it";
    // Dealt before the reshuffle, the card can be dealt again after it.
    QTest::newRow("back, a card on the table twice with one pack")
        << QStringList{"table", Hand, "A0 A1 22 33 J0", "--back", Hand, "--left", "47"} << 0
        << "(one pack, game rules; 5 cards dealt before the reshuffle; 47 cards left in the "
           "deck, any of the 47 neither dealt since the reshuffle nor seen; then all 52 after "
           "the reshuffle)\n";
    QTest::newRow("pays, eight") << QStringList{"game", "--pays", "800,50,25,8,5,4,3,2"} << 2
                                 << "--pays takes nine numbers, royal flush down to pair, not 8";
    QTest::newRow("pays, ten") << QStringList{"hand", Hand, "--pays", "800,50,25,8,5,4,3,2,1,1"}
                               << 2
                               << "--pays takes nine numbers, royal flush down to pair, not 10";
    QTest::newRow("pays, not a number")
        << QStringList{"hand", Hand, "--pays", "800,50,25,8,5,4,3,2,one"} << 2
        << "bad value 'one' in --pays: each pay is a whole number from 0 to 1000000";
    QTest::newRow("pays, negative") << QStringList{"table", Hand, "--pays=800,50,25,8,5,4,3,-2,1"}
                                    << 2 << "bad value '-2' in --pays";
    QTest::newRow("pays, empty") << QStringList{"game", "--pays", "800,,25,8,5,4,3,2,1"} << 2
                                 << "bad value '' in --pays";
    QTest::newRow("pays, too large") << QStringList{"game", "--pays", "1000001,50,25,8,5,4,3,2,1"}
                                     << 2 << "bad value '1000001' in --pays";
    QTest::newRow("pays outside hand, table and game")
        << QStringList{"census", "--pays", "800,50,25,8,5,4,3,2,1"} << 2
        << "--pays is for the hand, table, game, strategy and rounds commands";
    // The published return of the 8/5 table under optimal play, 97.2984%.
    QTest::newRow("8/5 pays, whole game")
        << QStringList{"game", "--rules", "standard", "--pays", "800,50,25,8,5,4,3,2,1"} << 0
        << "Return: 97.2984% = ";
    QTest::newRow("pays in the header")
        << QStringList{"hand", "T0 J0 Q0 K0 23", "--pays", "4000,50,25,8,5,4,3,2,1"} << 0
        << "(one pack, game rules, pays 4000,50,25,8,5,4,3,2,1; drawing from 47 cards)\n";
    QTest::newRow("hand, the reshuffle in its draw")
        << QStringList{"hand", Hand, "--left", "8", "--before", "5"} << 0
        << "(one pack, game rules; 8 cards left in the deck, the hands before draw 5: the "
           "first 3 cards drawn come from the 47 not in the hand, the others from all 52 after "
           "the reshuffle)\n";
    QTest::newRow("hand, the reshuffle before its draw")
        << QStringList{"hand", Hand, "--left", "3", "--before", "5", "--seen", "A0"} << 0
        << "(one pack, game rules; 1 card seen; 3 cards left in the deck, the hands before "
           "draw 5: the reshuffle comes first, every card drawn comes from all 52)\n";
    // Five hands with 10 cards left, so hands later in the round may draw after the reshuffle. The
    // two rows that use it look at different parts of the same output.
    const QStringList Five{"table",          "Q3 53 T0 J3 42", "50 J1 41 71 21", "60 Q0 T1 A0 A2",
                           "82 30 63 81 90", "K0 62 A3 61 32", "--left",         "10"};
    QTest::newRow("table with the reshuffle")
        << Five << 0
        << "(one pack, game rules; 10 cards left in the deck, any of the 27 no hand holds; then "
           "all 52 after the reshuffle)\nThe holds that together return the most";
    // The worked example of the manual: hand 1 gives up its flush draw, so that hand 5 draws
    // after the reshuffle and keeps its sixes.
    QTest::newRow("game names what it computes")
        << QStringList{"game"} << 0
        << "One hand dealt from a full pack, freshly shuffled, that meets no reshuffle, under\n"
           "optimal play (one pack, game rules); not what the game pays as it deals";
    QTest::newRow("rounds, too many hands")
        << QStringList{"rounds", "--hands", "6"} << 2 << "bad value '6' for --hands";
    QTest::newRow("rounds, unknown play")
        << QStringList{"rounds", "--play=best"} << 2 << "bad value 'best' for --play";
    QTest::newRow("rounds, no rounds")
        << QStringList{"rounds", "--rounds", "0"} << 2 << "bad value '0' for --rounds";
    QTest::newRow("rounds, negative seed")
        << QStringList{"rounds", "--rounds", "10", "--seed", "-1"} << 2
        << "bad value '-1' for --seed";
    QTest::newRow("rounds, seed without a simulation")
        << QStringList{"rounds", "--play", "card", "--seed", "3"} << 2
        << "--seed is for a simulation: with --rounds, or --play seen or count";
    QTest::newRow("play outside rounds")
        << QStringList{"hand", Hand, "--play", "count"} << 2 << "--play is for the rounds command";
    QTest::newRow("rounds takes no cards")
        << QStringList{"rounds", Hand} << 2 << "unexpected argument 'J0 J1 42 93 K3'";
    QTest::newRow("rounds, the reshuffle's options are the table's")
        << QStringList{"rounds", "--left", "5"} << 2 << "--left is for the hand and table commands";
    // Alone, hand 1 would gain 0.820513 - 0.707692 = 0.112821, but its extra card kept costs the
    // later hands more. The 0.188778 is the net loss of the whole table, not the difference of the
    // two returns shown.
    QTest::newRow("table, a hold best alone")
        << Five << 0
        << "Hand  Dealt           Hold            Before   Expected return  Exact\n"
           "1     Q3 53 T0 J3 42  Q3 J3                0          0.707692  46/65\n"
           "      alone:          Q3 53 J3                        0.820513  32/39  (0.188778 less "
           "for the table)\n";
}

// Runs one call and checks its status, the expected text and which of the two streams was used.
void TestOdds::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    const TRun Run = RunOdds(arguments);
    QCOMPARE(Run.Status, status);
    // Looks for a part of the text, so a row needs only the words it is about; on failure both
    // streams are shown.
    QVERIFY2((status == 0 ? Run.Out : Run.Err).contains(output), qPrintable(Run.Out + Run.Err));
    // Errors are written exactly when the call fails: a success prints nothing there, and a
    // refusal always says why.
    QCOMPARE(Run.Err.isEmpty(), status == 0);
    // Whatever was typed, no control character reaches the terminal but the line ends.
    for (const QChar Char : Run.Err) {
        QVERIFY2(Char == '\n' || (Char.category() != QChar::Other_Control), qPrintable(Run.Err));
    }
}

void TestOdds::unchangedOutput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("more"); // arguments that change nothing but the header
    QTest::addColumn<QString>("header");   // its first line with them; empty: no change at all
    const QString Hand = "J0 J1 42 93 K3";
    // The same pays the game uses, so naming them must change neither the numbers nor the header.
    const QStringList Pays{"--pays", "800,50,25,9,6,4,3,2,1"};
    QTest::newRow("hand, the game's pays") << QStringList{"hand", Hand} << Pays << "";
    QTest::newRow("table, the game's pays")
        << QStringList{"table", Hand, "A0 A1 22 33 43"} << Pays << "";
    QTest::newRow("game, the game's pays") << QStringList{"game", "--packs", "2"} << Pays << "";
    QTest::newRow("hand, no reshuffle can come")
        << QStringList{"hand", Hand} << QStringList{"--left", "47"}
        << "Deal J0 J1 42 93 K3 (one pack, game rules; 47 cards left in the deck: every card "
           "drawn comes from the 47 not in the hand)";
    // 104 cards less the five of the hand and the two seen leave 97. After the 20 drawn before, 40
    // of the 60 are still left, more than one hand can draw.
    QTest::newRow("hand, two packs, none after the hands before")
        << QStringList{"hand", "A0 A0 K0 Q0 J0", "--packs", "2", "--seen", "K0 K1"}
        << QStringList{"--left", "60", "--before", "20"}
        << "Deal A0 A0 K0 Q0 J0 (two packs, game rules; 2 cards seen; 60 cards left in the deck, "
           "the hands before draw 20: every card drawn comes from the 97 neither in the "
           "hand nor seen)";
}

// Runs the program with and without the extra arguments. Without an expected header both outputs
// must be equal to the last byte; with one, only the first line may differ.
void TestOdds::unchangedOutput() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, more);
    QFETCH(QString, header);
    const TRun Plain = RunOdds(arguments);
    const TRun With = RunOdds(arguments + more);
    QCOMPARE(Plain.Status, 0);
    QCOMPARE(With.Status, 0);
    if (header.isEmpty()) {
        QCOMPARE(With.Out, Plain.Out);
        return;
    }
    QCOMPARE(With.Out.section('\n', 0, 0), header);
    QCOMPARE(With.Out.section('\n', 1), Plain.Out.section('\n', 1));
}

void TestOdds::tableWithLeftKeepsColumns() {
    // 25 of the 27 left: no hand draws after the reshuffle, so each hand holds and returns as
    // without --left, its row only gaining the count drawn before it.
    const QStringList Hands{"61 J3 93 42 Q0", "43 20 63 52 A2", "60 40 J2 K0 T1", "K1 80 91 72 50",
                            "71 Q3 92 90 A1"};
    const TRun Plain = RunOdds(QStringList{"table"} + Hands);
    // Five hands draw at most 25 cards, so 25 left is the smallest number with which no hand can
    // meet the reshuffle, whatever it throws away.
    const TRun With = RunOdds(QStringList{"table"} + Hands + QStringList{"--left", "25"});
    QCOMPARE(Plain.Status, 0);
    QCOMPARE(With.Status, 0);
    // Picks out the rows of the hands, which begin with the hand's number; headings, the lines for
    // a hold alone and the sum begin otherwise.
    const auto Rows = [](const QString& Out) {
        QStringList Found;
        for (const QString& Line : Out.split('\n')) {
            if (!Line.isEmpty() && Line[0].isDigit()) {
                Found << Line;
            }
        }
        return Found;
    };
    const QStringList PlainRows = Rows(Plain.Out);
    const QStringList WithRows = Rows(With.Out);
    QCOMPARE(WithRows.size(), 5);
    QCOMPARE(PlainRows.size(), 5);
    for (int h = 0; h < 5; ++h) {
        // The extra column takes the six characters from 38 to 43; cutting them out must give the
        // row printed without --left, spaces and all.
        QCOMPARE(WithRows[h].left(38) + WithRows[h].mid(44), PlainRows[h]);
    }
    // Without a reshuffle no hand gives way to another, so no hold that would be better alone may
    // be listed.
    QVERIFY2(!With.Out.contains("alone:"), qPrintable(With.Out));
    QVERIFY2(With.Out.contains("\nAll hands  "), qPrintable(With.Out));
}

void TestOdds::eachHoldListedOnce() {
    // Keeping either copy of A0 is one hold: 3 * 2^3 holds, each listed once.
    const TRun Run = RunOdds({"hand", "A0 A0 K0 Q0 J0", "--packs", "2"});
    QCOMPARE(Run.Status, 0);
    // Drops everything up to the end of the column headings, so each line left is one hold.
    const QStringList Lines = Run.Out.section("Exact\n", 1).split('\n', Qt::SkipEmptyParts);
    QStringList Holds;
    for (const QString& Line : Lines) {
        // The hold stands in the first 16 characters, padded with spaces; the returns after it are
        // cut off.
        Holds << Line.left(16).trimmed();
    }
    QCOMPARE(Holds.size(), 24);
    // A set drops repeats, so 24 entries here as well mean that no hold is printed twice.
    QCOMPARE(QSet<QString>(Holds.begin(), Holds.end()).size(), 24);
    QVERIFY(Holds.contains("A0 A0 K0 Q0 J0") && Holds.contains("A0") && Holds.contains("(none)"));
}

void TestOdds::version() {
    // The option comes after a command, and still the version alone is printed and not the census.
    const TRun Run = RunOdds({"census", "--version"});
    QCOMPARE(Run.Status, 0);
    QVERIFY2(QRegularExpression("^vantrel-odds \\d+\\.\\d+\\.\\d+\\n$").match(Run.Out).hasMatch(),
             qPrintable(Run.Out));
}

// Reads a whole file as UTF-8. A file that cannot be opened stops the run, since without it the
// checks on documentation would mean nothing.
QString ReadAll(const char* Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", Path);
    }
    return QString::fromUtf8(File.readAll());
}

// Every option of the help has its entry in the manual page and is named in the README.
void TestOdds::optionsDocumented() {
    const TRun Run = RunOdds({"--help"});
    QCOMPARE(Run.Status, 0);
    const QString Manual = ReadAll(VANTREL_ODDS_MANUAL);
    const QString Readme = ReadAll(VANTREL_ODDS_README);
    QStringList Entries; // the manual's item headings, the lines after .TP
    const QStringList Lines = Manual.split('\n');
    // In a manual page the .TP macro makes the line after it the heading of an item, so an option
    // named only in running text does not count as an entry.
    for (qsizetype i = 1; i < Lines.size(); ++i) {
        if (Lines[i - 1] == ".TP") {
            Entries += Lines[i];
        }
    }
    QStringList Options;
    // Takes the options from the help itself, from lines of two spaces and a name, where --help
    // may follow its short form. An option added to the help is therefore checked without any
    // change here.
    const QRegularExpression Option("^  (?:-h, )?(--[a-z]+)", QRegularExpression::MultilineOption);
    for (auto Match = Option.globalMatch(Run.Out); Match.hasNext();) {
        Options += Match.next().captured(1);
    }
    // Guards against a pattern that finds nothing, with which the loop below would pass without
    // checking anything.
    QVERIFY2(Options.contains("--packs") && Options.contains("--help"), qPrintable(Run.Out));
    for (const QString& Name : Options) {
        // Manual pages write a hyphen that is to be typed as a backslash and a hyphen, so the name
        // is put into that form before the search.
        const QString Escaped = QString(Name).replace("-", "\\-");
        QVERIFY2(std::any_of(Entries.begin(), Entries.end(),
                             [&](const QString& Entry) {
                                 return QRegularExpression(QRegularExpression::escape(Escaped) +
                                                           "\\b")
                                     .match(Entry)
                                     .hasMatch();
                             }),
                 qPrintable(Name + " has no entry in the manual page"));
        // The word boundary at the end keeps a name from being found inside a longer one that
        // begins with it.
        QVERIFY2(
            QRegularExpression(QRegularExpression::escape(Name) + "\\b").match(Readme).hasMatch(),
            qPrintable(Name + " is not in the README"));
    }
}

void TestOdds::writeErrors_data() {
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QString>("message");
    QTest::newRow("full disk") << false << "cannot write the output: No space left on device";
    QTest::newRow("closed pipe") << true << "cannot write the output: Broken pipe";
}

// Gives the program an output that cannot be written and expects status 1 and the system's reason.
// Death by the broken pipe's signal would not be a normal exit and would show as -1.
void TestOdds::writeErrors() {
    QFETCH(bool, pipe);
    QFETCH(QString, message);
    QProcess Process;
    int Ends[2] = {-1, -1};
    if (pipe) {
        // Output into a pipe whose reading end is already closed.
        QVERIFY(::pipe(Ends) == 0);
        ::close(Ends[0]);
        // Runs in the child process before the program starts and puts the pipe's writing end in
        // the place of its standard output.
        Process.setChildProcessModifier([&Ends] { ::dup2(Ends[1], STDOUT_FILENO); });
    } else {
        // This device accepts being opened but fails every write as if the disk were full.
        Process.setStandardOutputFile("/dev/full");
    }
    Process.start(QStringLiteral(VANTREL_ODDS_BINARY), {"hand", "T0 J0 Q0 K0 23"});
    if (pipe) {
        ::close(Ends[1]);
    }
    const TRun Run = Finish(Process);
    QCOMPARE(Run.Status, 1);
    QVERIFY2(Run.Err.contains(message), qPrintable(Run.Err));
}

void TestOdds::threadCountsAgree() {
    // Integer sums: the same bytes whatever the split.
    const TRun One = RunOdds({"game", "--packs", "2", "--threads", "1"});
    const TRun Three = RunOdds({"game", "--packs", "2", "--threads", "3"});
    QCOMPARE(One.Status, 0);
    QCOMPARE(Three.Status, 0);
    // Equal outputs could also be two empty ones; this makes sure that there was a result to
    // compare.
    QVERIFY(One.Out.contains("Return: "));
    QCOMPARE(Three.Out, One.Out);
}

// The analyzer under a limit of its address space, through the shell's ulimit.
TRun RunLimited(int Kilobytes, const QStringList& Arguments) {
    QProcess Process;
    // The shell sets the limit, in kilobytes, and then replaces itself by the analyzer, so the
    // limit holds for it and the status that comes back is its own. The binary arrives as $0 and
    // the arguments as "$@", which keeps hands with spaces whole.
    Process.start("sh",
                  QStringList{"-c", QString("ulimit -v %1 && exec \"$0\" \"$@\"").arg(Kilobytes),
                              QStringLiteral(VANTREL_ODDS_BINARY)} +
                      Arguments);
    return Finish(Process);
}

void TestOdds::neverAborts_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kilobytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // in standard output on success
    const QStringList Hands{"61 J3 93 42 Q0", "43 20 63 52 A2", "60 40 J2 K0 T1", "K1 80 91 72 50",
                            "71 Q3 92 90 A1"};
    // Few of the threads can start; the others' share is done by those that do.
    QTest::newRow("game, most threads cannot start")
        << QStringList{"game", "--threads", "1024"} << 60000 << 0
        << "Return: 99.4896% = 7477935203/7516301100";
    QTest::newRow("table of five hands")
        << QStringList{"table"} + Hands << 40000 << 0 << "each hand draws from the 27 cards";
    QTest::newRow("table of five hands, two packs, the reshuffle")
        << QStringList{"table"} + Hands + QStringList{"--packs", "2", "--left", "10"} << 40000 << 0
        << "All hands";
    // The limit is too small for the table of the whole game even with one thread; the empty text
    // stands for a run that must print no result.
    QTest::newRow("game, out of memory")
        << QStringList{"game", "--threads", "1"} << 20000 << 1 << "";
    QTest::newRow("game, two packs, every processor, out of memory")
        << QStringList{"game", "--packs", "2"} << 22000 << 1 << "";
}

// Runs a call under a memory limit and expects either the full answer with no word of complaint or
// one message and status 1.
void TestOdds::neverAborts() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves far more address space than any limit here");
#endif
    QFETCH(QStringList, arguments);
    QFETCH(int, kilobytes);
    QFETCH(int, status);
    QFETCH(QString, output);
    const TRun Run = RunLimited(kilobytes, arguments);
    QCOMPARE(Run.Status, status);
    if (status == 0) {
        QVERIFY2(Run.Out.contains(output), qPrintable(Run.Out));
        QCOMPARE(Run.Err, QString());
    } else {
        // The errors hold the message alone, and the output is empty: no part of a result may be
        // printed before the memory runs out.
        QCOMPARE(Run.Err, QString("vantrel-odds: out of memory\n"));
        QCOMPARE(Run.Out, QString());
    }
}

void TestOdds::neverAbortsAtAnyLimit() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves far more address space than any limit here");
#endif
    // From too little to load the program up to enough: at every step an answer or the
    // message, never a signal. 127 is the loader's, which cannot map the libraries.
    const QStringList Hand{"hand", "J0 J1 42 93 K3", "--left", "3", "--packs", "2"};
    // Raises the limit in 61 steps of 50 kB, so that memory runs out at many different points of
    // the run and not just at one chosen.
    for (int Kilobytes = 5000; Kilobytes <= 8000; Kilobytes += 50) {
        const TRun Run = RunLimited(Kilobytes, Hand);
        QVERIFY2(Run.Status == 0 || Run.Status == 1 || Run.Status == 127,
                 qPrintable(
                     QString("%1 kB: status %2, %3").arg(Kilobytes).arg(Run.Status).arg(Run.Err)));
        // Where the program itself gave up, the message must be the usual one; with 127 it never
        // started, and the text is the loader's own.
        if (Run.Status == 1) {
            QCOMPARE(Run.Err, QString("vantrel-odds: out of memory\n"));
        }
    }
    // The same for the whole game with its threads, in 25 steps. These limits are enough to load
    // the program, so 127 is not accepted here.
    for (int Kilobytes = 20000; Kilobytes <= 44000; Kilobytes += 1000) {
        const TRun Run = RunLimited(Kilobytes, {"game", "--packs", "2"});
        QVERIFY2(Run.Status == 0 || Run.Status == 1,
                 qPrintable(
                     QString("%1 kB: status %2, %3").arg(Kilobytes).arg(Run.Status).arg(Run.Err)));
        if (Run.Status == 1) {
            QCOMPARE(Run.Err, QString("vantrel-odds: out of memory\n"));
        }
    }
}

// The tests need no application object: nothing here runs an event loop, as the programs started
// are waited for by blocking calls.
QTEST_APPLESS_MAIN(TestOdds)
#include "test_odds.moc"
