/*
 * Feeds tables of cases to CheckBets, PayHand and GameOver and compares what comes back with
 * values worked out by hand. Two of the tests take their rows from a partner slot that builds the
 * table, and Qt Test runs them once a row; the game-over test loops over its own array instead. No
 * state passes from one case to the next, so rows can be added or reordered freely.
 */
#include "cards/rules.h"
#include "tests/cardfixture.h"

#include <QTest>

#include <algorithm>

// The round's rules on the numbers alone, with no window: which bets are refused and why,
// what a hand pays, when the game is over.
class TestRules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its table by the _data suffix, so rename both together or QFETCH
    // finds no data.
    void checkBets_data();
    void checkBets();
    void payHand_data();
    void payHand();
    void gameOver();
};

void TestRules::checkBets_data() {
    QTest::addColumn<QString>("bets"); // one a hand in play, "." an empty box
    QTest::addColumn<int>("balance");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Counted from 0. It is also 0 where no bet is at fault, so only the message and total tell
    // the two apart.
    QTest::addColumn<int>("faulty");
    QTest::addColumn<int>("total"); // -1: none, since a bet is at fault
    QTest::addColumn<int>("after");
    const QString Missing = "Missing bet(s)!";
    const QString Invalid = "Invalid bet(s)!";
    const QString NoCredit = "Sorry, you are not allowed to get credit!";
    const QString Beyond = "Sorry, you are going beyond your credit!";
    QTest::newRow("all empty") << ". . . . ." << 100 << false << Missing << 0 << -1 << 100;
    // The lowest box at fault picks the message, whatever its kind: 7 at index 1 comes before the
    // empty box at index 3.
    QTest::newRow("invalid below missing")
        << "1 7 2 ." << 100 << false << Invalid << 1 << -1 << 100;
    QTest::newRow("missing below invalid")
        << ". 2 3 9" << 100 << false << Missing << 0 << -1 << 100;
    QTest::newRow("lowest of several") << "1 2 . 6 ." << 100 << false << Missing << 2 << -1 << 100;
    QTest::newRow("below 0") << "2 -1" << 100 << false << Invalid << 1 << -1 << 100;
    // A bet of 0 counts as placed, unlike an empty box.
    QTest::newRow("all zero") << "0 0 0 0 0" << 100 << false << "" << 0 << 0 << 100;
    QTest::newRow("down to exactly 0") << "5 5 5 5" << 20 << false << "" << 0 << 20 << 0;
    // A refusal by the balance tells the first box and keeps the total it refused.
    QTest::newRow("no credit below 0") << "5 5 5 5 5" << 20 << false << NoCredit << 0 << 25 << 20;
    QTest::newRow("credit below 0") << "5 5 5 5 5" << 20 << true << "" << 0 << 25 << -5;
    QTest::newRow("credit down to -50") << "5" << -45 << true << "" << 0 << 5 << -50;
    // -45 - 6 would be -51, one past the limit, so the balance stays at -45.
    QTest::newRow("credit beyond -50") << "1 5" << -45 << true << Beyond << 0 << 6 << -45;
}

void TestRules::checkBets() {
    QFETCH(QString, bets);
    QFETCH(int, balance);
    QFETCH(bool, credit);
    QFETCH(QString, message);
    QFETCH(int, faulty);
    QFETCH(int, total);
    QFETCH(int, after);
    std::vector<std::optional<int32_t>> Bets;
    for (const QString& Bet : bets.split(' ')) {
        // toInt gives 0 for text that is no number, so a typing slip in a row would pass as a bet
        // of 0.
        Bets.push_back(Bet == "." ? std::nullopt : std::optional<int32_t>(Bet.toInt()));
    }
    const TBetCheck Check = CheckBets(Bets, balance, credit);
    QCOMPARE(QString::fromStdString(Check.Message), message);
    QCOMPARE(Check.Faulty, faulty);
    QCOMPARE(Check.Total.value_or(-1), total);
    QCOMPARE(Check.Balance, after);
}

void TestRules::payHand_data() {
    QTest::addColumn<QString>("hand");
    QTest::addColumn<int>("bet");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("win");
    QTest::newRow("royal flush") << "T0 J0 Q0 K0 A0" << 3 << "Royal Flush" << "Wins 3 x 800"
                                 << 2400;
    QTest::newRow("pair gives the bet back")
        << "J1 J2 43 52 73" << 5 << "Pair" << "Wins 5 x 1" << 5;
    // An empty line therefore can't be inferred from a win of 0.
    QTest::newRow("a win on 0 still has its line")
        << "90 91 92 93 A2" << 0 << "Four of a Kind" << "Wins 0 x 25" << 0;
    // A pair of tens pays nothing, where the jacks above return the bet.
    QTest::newRow("nothing, no line") << "T0 T1 40 72 93" << 5 << "Nothing" << "" << 0;
}

void TestRules::payHand() {
    QFETCH(QString, hand);
    QFETCH(int, bet);
    QFETCH(QString, category);
    QFETCH(QString, line);
    QFETCH(int, win);
    TFiveCards Hand{};
    const std::vector<TCard> Five = Cards(hand);
    // Copies as many cards as the text names, with no bounds check: a row must name exactly five.
    std::copy(Five.begin(), Five.end(), Hand.begin());
    TFiveCards EvalCards{};
    const THandPay Pay = PayHand(Hand, bet, EvalCards);
    QCOMPARE(QString::fromStdString(Pay.Category), category);
    QCOMPARE(QString::fromStdString(Pay.Line), line);
    QCOMPARE(Pay.Win, win);
}

// Only a balance exactly at its limit ends the game.
void TestRules::gameOver() {
    // The last case is past the limit of 0 without credit and still not over, so a <= comparison
    // would fail here.
    const struct {
        int32_t Balance;
        bool Credit;
        bool Over;
    } Cases[] = {{0, false, true},   {1, false, false}, {0, true, false},
                 {-49, true, false}, {-50, true, true}, {-50, false, false}};
    for (const auto& Case : Cases) {
        // A failure leaves the function at once, so the message has to name the case.
        QVERIFY2(GameOver(Case.Balance, Case.Credit) == Case.Over,
                 qPrintable(QString("%1, credit %2").arg(Case.Balance).arg(Case.Credit)));
    }
}

QTEST_MAIN(TestRules)
#include "test_rules.moc"
