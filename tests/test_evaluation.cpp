/*
 * Checks how five cards become a category name and the name becomes a payout. EvaluateHand takes a
 * hand, returns the name and fills a second hand with the cards in sorted order; LookupPayout
 * turns the name and a bet into a multiplier and a win, or into nothing. The tests cover this path
 * with whole hands, then call single pattern checks and ValueWithCount directly. Hands are written
 * as text, a value followed by a suit digit, and no state passes from one test to the next.
 */
#include "cards/evaluation.h"
#include "tests/cardfixture.h"

#include <QTest>

#include <algorithm>

namespace {

// A hand in the short notation; text that is not five cards stops the test run.
TFiveCards Hand(const QString& Text) {
    const std::vector<TCard> Five = Cards(Text);
    if (Five.size() != 5) {
        // QVERIFY cannot be used here: on failure it returns without a value, and this function
        // has to return a hand.
        qFatal("not a hand of five cards: \"%s\"", qPrintable(Text));
    }
    TFiveCards Result{};
    std::copy(Five.begin(), Five.end(), Result.begin());
    return Result;
}

} // namespace

class TestEvaluation : public QObject {
    Q_OBJECT

private slots:
    void tables();
    void categories_data();
    void categories();
    void handStaysEvalCardsSorted();
    void checksLookOnlyForTheirOwnPattern();
    void valueWithCount_data();
    void valueWithCount();
    void payouts();
};

void TestEvaluation::tables() {
    // Names and payouts are parallel lists, weakest hand first: entry 6 is Four of a Kind and pays
    // 25. A change to one list needs the same change to the other.
    const std::array<std::string_view, 9> Names = {
        "Pair",       "Two Pair",       "Three of a Kind", "Straight",   "Flush",
        "Full House", "Four of a Kind", "Straight Flush",  "Royal Flush"};
    QVERIFY(HandNames == Names);
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    QVERIFY((Payouts == std::array<int32_t, 9>{1, 2, 3, 4, 6, 9, 25, 50, 800}));
}

// A multiplier of 0 stands for a hand that pays nothing, and categories() then expects no payout
// at all. The rows for pairs fix the lower limit: jacks pay, tens do not, while two pairs count at
// any value.
void TestEvaluation::categories_data() {
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("multiplier");
    QTest::newRow("pair of jacks") << "J0 J1 40 72 93"
                                   << "Pair" << 1;
    QTest::newRow("pair of aces") << "A2 30 A0 71 K3"
                                  << "Pair" << 1;
    QTest::newRow("pair of tens") << "T0 T1 40 72 93"
                                  << "Nothing" << 0;
    QTest::newRow("pair of twos") << "20 21 40 72 K3"
                                  << "Nothing" << 0;
    QTest::newRow("high card") << "20 51 80 J2 K3"
                               << "Nothing" << 0;
    QTest::newRow("two low pairs") << "20 21 30 31 K2"
                                   << "Two Pair" << 2;
    QTest::newRow("two pairs, high first") << "A0 A1 30 31 K2"
                                           << "Two Pair" << 2;
    QTest::newRow("three of a kind") << "K0 K1 K2 31 52"
                                     << "Three of a Kind" << 3;
    QTest::newRow("straight") << "50 61 72 83 90"
                              << "Straight" << 4;
    QTest::newRow("broadway") << "T0 J1 Q2 K3 A0"
                              << "Straight" << 4;
    // The ace has the highest value, yet it also counts below the two. The next rows set the
    // bounds of that rule: it gives no straight flush when suited, and a run may not continue past
    // the ace.
    QTest::newRow("ace-low straight") << "A0 21 32 43 50"
                                      << "Straight" << 4;
    QTest::newRow("ace-low suited is a flush") << "A1 21 31 41 51"
                                               << "Flush" << 6;
    QTest::newRow("J Q K A 2 wraps no straight") << "J0 Q1 K2 A3 20"
                                                 << "Nothing" << 0;
    QTest::newRow("Q K A 2 3 wraps no straight") << "Q0 K1 A2 23 30"
                                                 << "Nothing" << 0;
    QTest::newRow("flush") << "20 50 80 J0 K0"
                           << "Flush" << 6;
    QTest::newRow("full house") << "K0 K1 K2 51 52"
                                << "Full House" << 9;
    QTest::newRow("four of a kind") << "90 91 92 93 22"
                                    << "Four of a Kind" << 25;
    QTest::newRow("straight flush") << "92 T2 J2 Q2 K2"
                                    << "Straight Flush" << 50;
    QTest::newRow("low straight flush") << "23 33 43 53 63"
                                        << "Straight Flush" << 50;
    QTest::newRow("royal flush") << "T0 J0 Q0 K0 A0"
                                 << "Royal Flush" << 800;
    QTest::newRow("royal flush unordered") << "A3 Q3 T3 K3 J3"
                                           << "Royal Flush" << 800;
    // Cards that can meet after a reshuffle or with two packs.
    QTest::newRow("five of one value") << "70 71 72 73 70"
                                       << "Four of a Kind" << 25;
    // Five equal values count as Four of a Kind, although ValueWithCount finds no value with a
    // count of exactly four in such a hand.
    QTest::newRow("five aces") << "A0 A1 A2 A3 A0"
                               << "Four of a Kind" << 25;
    QTest::newRow("identical jacks pair") << "J2 J2 40 71 93"
                                          << "Pair" << 1;
    QTest::newRow("flush with identical pair") << "32 32 72 J2 K2"
                                               << "Flush" << 6;
    // The doubled five breaks the run, and as a pair it is below jacks, so nothing is left to pay.
    QTest::newRow("straight with identical cards") << "50 50 61 72 83"
                                                   << "Nothing" << 0;
    // All five cards are of suit 1, so this is a flush as well. The higher category must win: 25
    // instead of 6.
    QTest::newRow("suited four of a kind pair") << "Q1 Q1 Q1 Q1 31"
                                                << "Four of a Kind" << 25;
    QTest::newRow("full house from duplicates") << "80 80 80 31 31"
                                                << "Full House" << 9;
}

void TestEvaluation::categories() {
    QFETCH(QString, hand);
    QFETCH(QString, category);
    QFETCH(int, multiplier);
    const TFiveCards Cards = Hand(hand);
    // Every rotation of the slots gives the same category.
    for (int r = 0; r < 5; ++r) {
        // Each round rotates a fresh copy, r = 0 being the hand as written. Five rotations put
        // every card into every slot, but do not try all 120 orders.
        TFiveCards Rotated = Cards;
        std::rotate(Rotated.begin(), Rotated.begin() + r, Rotated.end());
        TFiveCards EvalCards{};
        QCOMPARE(QString::fromStdString(EvaluateHand(Rotated, EvalCards)), category);
    }
    const auto Payout = LookupPayout(category.toStdString(), 3);
    // A category without a payout must give an empty result, not one with a multiplier of 0.
    QCOMPARE(Payout.has_value(), multiplier != 0);
    if (Payout) {
        QCOMPARE(Payout->Multiplier, multiplier);
        QCOMPARE(Payout->Win, multiplier * 3);
    }
}

void TestEvaluation::handStaysEvalCardsSorted() {
    const TFiveCards Before = Hand("K1 20 A3 72 23");
    TFiveCards Cards = Before;
    // Filled with five tens beforehand, so that a slot EvaluateHand failed to write would show up
    // in the comparison below.
    TFiveCards EvalCards = Hand("T0 T0 T0 T0 T0");
    QCOMPARE(EvaluateHand(Cards, EvalCards), std::string("Nothing"));
    QVERIFY(Cards == Before);
    // Sorted by value; suit is no sort key.
    QVERIFY(EvalCards == Hand("20 23 72 K1 A3"));
    // An exchange sort, not a stable one: equal values are never exchanged with each other,
    // but a third card can pass them and leave them the other way round.
    QCOMPARE(EvaluateHand(Hand("50 51 30 K0 A0"), EvalCards), std::string("Nothing"));
    // 30 changes places with 50 directly, which carries 50 behind 51. A stable sort would give 30
    // 50 51.
    QVERIFY(EvalCards == Hand("30 51 50 K0 A0"));
}

void TestEvaluation::checksLookOnlyForTheirOwnPattern() {
    TFiveCards FullHouse = Hand("K0 51 K1 52 K2");
    const TFiveCards Before = FullHouse;
    QCOMPARE(CheckThreeOfAKind(FullHouse), std::string("Three of a Kind"));
    QCOMPARE(CheckFullHouse(FullHouse), std::string("Full House"));
    // A value that occurs three times is no pair to this check, so kings and fives do not add up
    // to two pairs.
    QCOMPARE(CheckTwoPair(FullHouse), std::string("Nothing"));
    QCOMPARE(CheckPair(FullHouse), std::string("Nothing")); // the pair is of fives
    QVERIFY(FullHouse == Before);                           // none of these reorders
    TFiveCards Royal = Hand("A0 K0 Q0 J0 T0");
    QCOMPARE(CheckFlush(Royal), std::string("Flush"));
    // Called after the flush check because it reorders its argument. The royal hand satisfies both
    // checks, and each reports only its own pattern.
    QCOMPARE(CheckStraight(Royal), std::string("Straight"));
    QVERIFY(Royal == Hand("T0 J0 Q0 K0 A0")); // the straight check sorted it
    TFiveCards Two = Hand("Q0 Q1 31 30 A2");
    QCOMPARE(CheckTwoPair(Two), std::string("Two Pair"));
    // The pair of queens is enough here, although the hand holds a second pair. Picking the best
    // category is left to EvaluateHand.
    QCOMPARE(CheckPair(Two), std::string("Pair"));
    QVERIFY(Two == Hand("Q0 Q1 31 30 A2")); // the two-pair check works on a copy
}

// The expected value is the highest one that occurs exactly n times, or 0 when there is none. In K
// K K 3 5 the kings count neither as a pair nor as single cards, so n = 2 gives 0 and n = 1 gives
// 5.
void TestEvaluation::valueWithCount_data() {
    QTest::addColumn<QString>("hand");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("value");
    QTest::newRow("highest of two pairs") << "30 31 K0 K1 52" << 2 << 13;
    QTest::newRow("three kings are no pair") << "K0 K1 K2 30 52" << 2 << 0;
    QTest::newRow("single highest") << "K0 K1 K2 30 52" << 1 << 5;
    QTest::newRow("four") << "90 91 92 93 22" << 4 << 9;
    QTest::newRow("none with five") << "70 71 72 73 70" << 4 << 0;
}

void TestEvaluation::valueWithCount() {
    QFETCH(QString, hand);
    QFETCH(int, n);
    QFETCH(int, value);
    QCOMPARE(ValueWithCount(Hand(hand), n), value);
}

void TestEvaluation::payouts() {
    // The arrow reads the result without asking whether there is one, which is right only for
    // names that pay. The win is multiplier times bet: 25 * 3 = 75, and 800 * 5 = 4000 in the next
    // line.
    QCOMPARE(LookupPayout("Four of a Kind", 3)->Win, 75);
    QCOMPARE(LookupPayout("Royal Flush", 5)->Win, 4000);
    // A bet of 0 on a paying hand still gives a result, with a win of 0 and the multiplier kept.
    // That differs from the empty result of a hand that does not pay.
    QCOMPARE(LookupPayout("Pair", 0)->Win, 0);
    QCOMPARE(LookupPayout("Pair", 0)->Multiplier, 1);
    // Exact text only: no other spelling pays.
    QVERIFY(!LookupPayout("Nothing", 5));
    QVERIFY(!LookupPayout("Three of a kind", 5));
    QVERIFY(!LookupPayout("pair", 5));
    QVERIFY(!LookupPayout("", 5));
}

QTEST_APPLESS_MAIN(TestEvaluation)
#include "test_evaluation.moc"
