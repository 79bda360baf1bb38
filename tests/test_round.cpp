#include "cards/notation.h"
#include "tests/tablefixture.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>

#include <sys/resource.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// What a slot shows: Number's picture or its twin, plain, or the top-left part of a picture
// or twin of PatternPixel.
QImage Expected(int Number, const QString& Kind) {
    const bool Twin = Kind.endsWith("twin");
    QImage Picture((Twin ? 2 : 1) * CardWidth, (Twin ? 2 : 1) * CardHeight, QImage::Format_ARGB32);
    if (Kind.startsWith("pattern")) {
        for (int y = 0; y < Picture.height(); ++y) {
            for (int x = 0; x < Picture.width(); ++x) {
                Picture.setPixel(x, y, Detail::PatternPixel(Number, x, y));
            }
        }
    } else {
        Picture.fill(QColor(Number, Twin ? 80 : 40, 40));
    }
    return Picture;
}

// Whether the window on the screen shows what it draws afresh, but for the focused widget,
// whose caret blinks. Offscreen at scale 2 the screen holds only the window's top-left part.
bool ScreenShowsWindow(QWidget& Window) {
    QImage Screen = Window.screen()->grabWindow(Window.winId()).toImage();
    if (Screen.isNull()) {
        return true; // read back only where the platform can (not on Wayland)
    }
    const qreal Ratio = Window.devicePixelRatioF();
    QImage Fresh = Window.grab().toImage().copy(Screen.rect());
    Screen = Screen.convertToFormat(QImage::Format_RGB32);
    Fresh = Fresh.convertToFormat(QImage::Format_RGB32);
    if (QWidget* Focus = QApplication::focusWidget(); Focus != nullptr && Focus != &Window) {
        const QRect Place(Focus->mapTo(&Window, QPoint()) * Ratio, Focus->size() * Ratio);
        for (QImage* Image : {&Screen, &Fresh}) {
            QPainter(Image).fillRect(Place, Qt::black);
        }
    }
    return Screen == Fresh;
}

} // namespace

class TestRound : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(Session.Open()); }
    void cleanup() { Session.Close(); }

    void wholeRoundFromSeed();
    void wholeRoundPaysWinners();
    void faceUpFirstCard();
    void betRefusals_data();
    void betRefusals();
    void drawByMarkAndMode_data();
    void drawByMarkAndMode();
    void gameOver_data();
    void gameOver();
    void acceptedBetsArePaid();
    void reshuffleInDealAndDraw();
    void typingReplacesAFocusedBet();
    void roundFromTheKeyboard();
    void badPictures_data();
    void badPictures();
    void pictureFailureComesBeforeGameOver();
    void hostilePictures_data();
    void hostilePictures();
    void screenShowsEachStep();

private:
    TTableSession Session;
    std::unique_ptr<TfPoker>& Window = Session.Window;
};

void TestRound::wholeRoundFromSeed() {
    TfPoker& W = *Window;
    SetHands(W, 3);
    SeedRandom(777);
    W.mGameNew->trigger();
    TCardDeck Expected;
    SeedRandom(777);
    BuildDeck(Expected, 52);
    ShuffleDeck(Expected);
    QVERIFY(W.Deck == Expected);

    Click(W);
    QCOMPARE(W.btAction->text(), QString("Bet"));
    QCOMPARE(W.DeckPos, 14);
    QVERIFY(!W.mOptionsCredit->isEnabled());
    QCOMPARE(QApplication::focusWidget(), W.edBet0);
    // Hand by hand: hand 0 takes the first five cards, hand 1 the next five.
    for (size_t h = 0; h < 3; ++h) {
        for (size_t c = 0; c < 5; ++c) {
            QVERIFY(W.Hands[h][c].Suit == Expected[h * 5 + c].Suit &&
                    W.Hands[h][c].Value == Expected[h * 5 + c].Value);
            QCOMPARE(Shown(W.imCards[h][c]), 155);
        }
    }
    QCOMPARE(Shown(W.imCards[3][0]), 0); // out of play: nothing dealt

    QTest::keyClicks(W.edBet0, "2");
    QTest::keyClicks(W.edBet1, "5");
    QTest::keyClicks(W.edBet2, "0");
    Click(W);
    QCOMPARE(W.btAction->text(), QString("Hit"));
    QCOMPARE(W.edBalance->text(), QString("93"));
    QCOMPARE(W.edBetTotal->text(), QString("7"));
    for (size_t h = 0; h < 3; ++h) {
        QVERIFY(W.edBets[h]->isReadOnly());
        for (size_t c = 0; c < 5; ++c) {
            QCOMPARE(Shown(W.imCards[h][c]), CardNumber(W.Hands[h][c].Card()));
        }
    }

    // Keep cards 0 and 4 of hand 1; everything else unmarked is replaced, in hand and
    // slot order.
    Mark(W, 1, 0);
    Mark(W, 1, 4);
    Click(W);
    std::vector<size_t> Replaced = {0, 1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14};
    size_t Next = 15;
    for (size_t Slot : Replaced) {
        const THandCard& Card = W.Hands[Slot / 5][Slot % 5];
        QVERIFY(Card.Suit == Expected[Next].Suit && Card.Value == Expected[Next].Value);
        ++Next;
    }
    QVERIFY(W.Hands[1][0].Suit == Expected[5].Suit && W.Hands[1][0].Value == Expected[5].Value);
    QVERIFY(W.Hands[1][4].Suit == Expected[9].Suit && W.Hands[1][4].Value == Expected[9].Value);
    QCOMPARE(W.DeckPos, 27);

    // After the draw: ten, queen, jack, 4, 7; a pair of queens; a pair of jacks, bet 0.
    const std::pair<QString, QString> Valued[] = {
        {"Nothing", ""}, {"Pair", "Wins 5 x 1"}, {"Pair", "Wins 0 x 1"}};
    for (size_t h = 0; h < 3; ++h) {
        QCOMPARE(W.edHands[h]->text(), Valued[h].first);
        QCOMPARE(W.edPayOuts[h]->text(), Valued[h].second);
        QVERIFY(!W.edBets[h]->isReadOnly());
        for (TShape* Bar : W.shBorders[h][0]) {
            QVERIFY(Bar->isHidden());
        }
    }
    QCOMPARE(W.edPayoutTotal->text(), QString("5"));
    QCOMPARE(W.edBalance->text(), QString("98"));
    QCOMPARE(W.edBetTotal->text(), QString("7"));
    QCOMPARE(W.btAction->text(), QString("Deal"));
}

void TestRound::wholeRoundPaysWinners() {
    TfPoker& W = *Window;
    // Five hands with known draws: all cards are kept but those noted.
    StackDeck(W, Cards("T0 J0 Q0 K0 A0 "   // royal flush, kept
                       "J1 J2 43 52 73 "   // pair of jacks: three replaced
                       "22 32 62 72 82 "   // replaced by four nines
                       "20 23 30 33 K2 "   // two low pairs, kept
                       "A1 21 31 41 51 "   // suited ace to five: a flush
                       "K3 Q3 63 "         // hand 1's new cards
                       "90 91 92 93 A2")); // hand 2's new cards
    Click(W);
    for (QLineEdit* Box : W.edBets) {
        Box->setText("3");
    }
    W.edBet3->setText("0");
    Click(W);
    QCOMPARE(W.edBalance->text(), QString("88"));
    for (int c = 0; c < 5; ++c) {
        Mark(W, 0, c);
        Mark(W, 3, c);
        Mark(W, 4, c);
    }
    Mark(W, 1, 0);
    Mark(W, 1, 1);
    Click(W);
    const QStringList Categories = {"Royal Flush", "Pair", "Four of a Kind", "Two Pair", "Flush"};
    const QStringList Lines = {"Wins 3 x 800", "Wins 3 x 1", "Wins 3 x 25", "Wins 0 x 2",
                               "Wins 3 x 6"};
    for (size_t h = 0; h < 5; ++h) {
        QCOMPARE(W.edHands[h]->text(), Categories[int(h)]);
        QCOMPARE(W.edPayOuts[h]->text(), Lines[int(h)]);
    }
    QCOMPARE(HandText(W, 1), QString("J1 J2 K3 Q3 63"));
    QCOMPARE(W.edPayoutTotal->text(), QString::number(2400 + 3 + 75 + 0 + 18));
    QCOMPARE(W.edBalance->text(), QString::number(88 + 2496));

    // A round without a winner: every hand "Nothing", empty payout lines, total "0".
    SetHands(W, 1);
    StackDeck(W, Cards("20 31 52 73 93"));
    Click(W);
    W.edBet0->setText("1");
    Click(W);
    for (int c = 0; c < 5; ++c) {
        Mark(W, 0, c);
    }
    Click(W);
    QCOMPARE(W.edHands[0]->text(), QString("Nothing"));
    QCOMPARE(W.edPayOuts[0]->text(), QString(""));
    QCOMPARE(W.edPayoutTotal->text(), QString("0"));
    QCOMPARE(W.edBalance->text(), QString::number(88 + 2496 - 1));
}

void TestRound::faceUpFirstCard() {
    TfPoker& W = *Window;
    W.mOptionsFaceUp->trigger();
    StackDeck(W, Cards("A0 K0 Q0 J0 T0 21 31"));
    SetHands(W, 2);
    W.DeckPos = -1;
    Click(W);
    QCOMPARE(Shown(W.imCard00), 101);
    QCOMPARE(Shown(W.imCard10), CardNumber(W.Hands[1][0].Card()));
    for (int h = 0; h < 2; ++h) {
        QVERIFY(W.Hands[size_t(h)][0].FaceUp);
        for (size_t c = 1; c < 5; ++c) {
            QCOMPARE(Shown(W.imCards[size_t(h)][c]), 155);
        }
    }
}

void TestRound::betRefusals_data() {
    QTest::addColumn<int>("hands");
    QTest::addColumn<QStringList>("bets");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("total");
    const QString Missing = "Missing bet(s)!";
    const QString Invalid = "Invalid bet(s)!";
    const QString NoCredit = "Sorry, you are not allowed to get credit!";
    const QString Beyond = "Sorry, you are going beyond your credit!";
    QTest::newRow("all empty") << 5 << QStringList{"", "", "", "", ""} << "100" << false << Missing
                               << 0 << "";
    QTest::newRow("invalid below missing")
        << 4 << QStringList{"1", "7", "2", ""} << "100" << false << Invalid << 1 << "";
    QTest::newRow("missing below invalid")
        << 4 << QStringList{"", "2", "3", "9"} << "100" << false << Missing << 0 << "";
    QTest::newRow("lowest of several")
        << 5 << QStringList{"1", "2", "", "6", ""} << "100" << false << Missing << 2 << "";
    QTest::newRow("out of play ignored")
        << 2 << QStringList{"5", "4", "", "9", ""} << "100" << false << "" << 0 << "9";
    QTest::newRow("all zero") << 5 << QStringList{"0", "0", "0", "0", "0"} << "100" << false << ""
                              << 0 << "0";
    QTest::newRow("leading zeros")
        << 2 << QStringList{"0005", "0"} << "100" << false << "" << 0 << "5";
    QTest::newRow("no credit beyond 0")
        << 5 << QStringList{"5", "5", "5", "5", "5"} << "20" << false << NoCredit << 0 << "25";
    QTest::newRow("exactly 0") << 4 << QStringList{"5", "5", "5", "5"} << "20" << false << "" << 0
                               << "20";
    QTest::newRow("credit lets -5")
        << 5 << QStringList{"5", "5", "5", "5", "5"} << "20" << true << "" << 0 << "25";
    QTest::newRow("credit exactly -50") << 1 << QStringList{"5"} << "-45" << true << "" << 0 << "5";
    QTest::newRow("credit beyond -50")
        << 2 << QStringList{"5", "1"} << "-45" << true << Beyond << 0 << "6";
}

void TestRound::betRefusals() {
    QFETCH(int, hands);
    QFETCH(QStringList, bets);
    QFETCH(QString, balance);
    QFETCH(bool, credit);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(QString, total);
    TfPoker& W = *Window;
    if (credit) {
        W.mOptionsCredit->trigger();
    }
    SetHands(W, hands);
    Click(W);
    W.edBalance->setText(balance);
    for (int h = 0; h < bets.size(); ++h) {
        W.edBets[size_t(h)]->setText(bets[h]);
    }
    const THands Before = W.Hands;
    W.btAction->setFocus();
    TBoxCloser Closer;
    Click(W);
    QVERIFY(!W.mOptionsCredit->isEnabled());
    QCOMPARE(W.edBetTotal->text(), total);
    if (message.isEmpty()) {
        QVERIFY(Closer.Seen.isEmpty());
        QCOMPARE(W.btAction->text(), QString("Hit"));
        QCOMPARE(W.edBalance->text(), QString::number(balance.toInt() - total.toInt()));
        return;
    }
    QCOMPARE(Closer.Seen.size(), 1);
    QCOMPARE(Closer.Seen[0].Title, QString("Vantrel"));
    QCOMPARE(Closer.Seen[0].Text, message);
    QCOMPARE(Closer.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(Closer.Seen[0].Buttons, 1);
    // Focus returns with the window once the box is gone.
    QCOMPARE(W.focusWidget(), W.edBets[size_t(focus)]);
    QTRY_COMPARE(QApplication::focusWidget(), W.edBets[size_t(focus)]);
    QCOMPARE(W.btAction->text(), QString("Bet"));
    QCOMPARE(W.edBalance->text(), balance);
    for (int h = 0; h < bets.size(); ++h) {
        QCOMPARE(W.edBets[size_t(h)]->text(), bets[h]);
        QVERIFY(!W.edBets[size_t(h)]->isReadOnly());
    }
    for (size_t h = 0; h < 5; ++h) {
        for (size_t c = 0; c < 5; ++c) {
            QCOMPARE(W.Hands[h][c].FaceUp, Before[h][c].FaceUp);
            QCOMPARE(Shown(W.imCards[h][c]), int(h) < hands ? 155 : 0);
        }
    }
}

void TestRound::drawByMarkAndMode_data() {
    QTest::addColumn<bool>("discard");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("after");
    // Hand "20 41 62 83 T0", replacements "A3 K3 Q3 J3 93" in drawing order.
    QTest::newRow("keep, none marked") << false << QList<int>{} << "A3 K3 Q3 J3 93";
    QTest::newRow("keep, two marked") << false << QList<int>{1, 3} << "A3 41 K3 83 Q3";
    QTest::newRow("discard, none marked") << true << QList<int>{} << "20 41 62 83 T0";
    QTest::newRow("discard, two marked") << true << QList<int>{1, 3} << "20 A3 62 K3 T0";
    QTest::newRow("discard, all marked") << true << QList<int>{0, 1, 2, 3, 4} << "A3 K3 Q3 J3 93";
}

void TestRound::drawByMarkAndMode() {
    QFETCH(bool, discard);
    QFETCH(QList<int>, marked);
    QFETCH(QString, after);
    TfPoker& W = *Window;
    SetHands(W, 1);
    if (discard) {
        W.mOptionsDiscard->trigger();
    }
    StackDeck(W, Cards("20 41 62 83 T0 A3 K3 Q3 J3 93"));
    Click(W);
    W.edBet0->setText("1");
    Click(W);
    for (int c : marked) {
        Mark(W, 0, c);
    }
    Mark(W, 4, 4); // a mark out of play stays through the draw
    Click(W);
    QCOMPARE(HandText(W, 0), after);
    for (size_t c = 0; c < 5; ++c) {
        for (TShape* Bar : W.shBorders[0][c]) {
            QVERIFY(Bar->isHidden());
        }
    }
    QVERIFY(W.shBorders[4][4][0]->isVisible());
    Click(W); // the next deal hides it
    QVERIFY(W.shBorders[4][4][0]->isHidden());
}

void TestRound::gameOver_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("bet");
    QTest::addColumn<bool>("over");
    QTest::newRow("down to 0") << false << "5"
                               << "5" << true;
    QTest::newRow("1 left") << false << "5"
                            << "4" << false;
    QTest::newRow("0 with credit goes on") << true << "5"
                                           << "5" << false;
    QTest::newRow("down to -50 with credit") << true << "-45"
                                             << "5" << true;
}

void TestRound::gameOver() {
    QFETCH(bool, credit);
    QFETCH(QString, balance);
    QFETCH(QString, bet);
    QFETCH(bool, over);
    TfPoker& W = *Window;
    if (credit) {
        W.mOptionsCredit->trigger();
    }
    SetHands(W, 1);
    StackDeck(W, Cards("20 41 62 83 T0 21 43 63 82 T1"));
    Click(W);
    W.edBalance->setText(balance);
    W.edBet0->setText(bet);
    Click(W);
    TBoxCloser Closer;
    Click(W);
    QCOMPARE(W.edHands[0]->text(), QString("Nothing"));
    QCOMPARE(W.btAction->text(), QString("Deal"));
    QCOMPARE(W.edBalance->text(), QString::number(balance.toInt() - bet.toInt()));
    QCOMPARE(W.btAction->isEnabled(), !over);
    if (!over) {
        QVERIFY(Closer.Seen.isEmpty());
        return;
    }
    QCOMPARE(Closer.Seen.size(), 1);
    QCOMPARE(Closer.Seen[0].Title, QString("Game over"));
    QCOMPARE(Closer.Seen[0].Text, QString("Sorry, but you have no more money left. Maybe, you "
                                          "will have more luck next week. Bye."));
    QCOMPARE(Closer.Seen[0].Icon, QMessageBox::Information);
    QCOMPARE(Closer.Seen[0].Buttons, 1);
    // The disabled button takes no click; a new game enables it and the next click deals.
    Click(W);
    QCOMPARE(W.edHands[0]->text(), QString("Nothing"));
    W.mGameNew->trigger();
    QVERIFY(W.btAction->isEnabled());
    QCOMPARE(W.edBalance->text(), QString("100"));
    Click(W);
    QCOMPARE(W.btAction->text(), QString("Bet"));
}

void TestRound::acceptedBetsArePaid() {
    TfPoker& W = *Window;
    SetHands(W, 2);
    StackDeck(W, Cards("A0 A1 K0 K1 50 Q0 Q1 Q2 73 83"));
    Click(W);
    W.edBet0->setText("1");
    W.edBet1->setText("2");
    Click(W);
    QCOMPARE(W.edBalance->text(), QString("97"));
    // The boxes are locked while the cards are on view: typing changes nothing...
    QVERIFY(W.edBet0->isReadOnly() && W.edBet1->isReadOnly());
    W.edBet0->setFocus();
    QTest::keyClick(W.edBet0, Qt::Key_Backspace);
    QTest::keyClicks(W.edBet0, "5");
    QCOMPARE(W.edBet0->text(), QString("1"));
    // ...and even a box changed behind the game's back pays on the accepted bet.
    W.edBet0->setText("5");
    W.edBet1->setText("");
    for (int c = 0; c < 5; ++c) {
        Mark(W, 0, c);
        Mark(W, 1, c);
    }
    Click(W);
    QCOMPARE(W.edPayOuts[0]->text(), QString("Wins 1 x 2"));
    QCOMPARE(W.edPayOuts[1]->text(), QString("Wins 2 x 3"));
    QCOMPARE(W.edBalance->text(), QString::number(97 + 2 + 6));
    QVERIFY(!W.edBet0->isReadOnly() && !W.edBet1->isReadOnly());

    // A new game in the middle of a round charged nothing, so it pays nothing either.
    StackDeck(W, Cards("A0 A1 K0 K1 50 Q0 Q1 Q2 73 83"));
    Click(W);
    W.edBet0->setText("5");
    W.edBet1->setText("5");
    Click(W);
    W.mGameNew->trigger();
    QCOMPARE(W.btAction->text(), QString("Hit"));
    QVERIFY(W.edBet0->isReadOnly());
    Click(W); // nothing marked: all ten replaced, whatever they make pays on a bet of 0
    QCOMPARE(W.edBalance->text(), QString("100"));
}

void TestRound::reshuffleInDealAndDraw() {
    TfPoker& W = *Window;
    SetHands(W, 1);
    // Deal: two cards left in the pack, the third draw reshuffles and starts at index 0.
    W.DeckPos = 49;
    const TCardDeck Before = W.Deck;
    Click(W);
    QVERIFY(W.Hands[0][0].Suit == Before[50].Suit && W.Hands[0][0].Value == Before[50].Value);
    QVERIFY(W.Hands[0][1].Suit == Before[51].Suit && W.Hands[0][1].Value == Before[51].Value);
    QVERIFY(W.Deck != Before);
    QVERIFY(W.Hands[0][2].Suit == W.Deck[0].Suit && W.Hands[0][2].Value == W.Deck[0].Value);
    QCOMPARE(W.DeckPos, 2);
    W.edBet0->setText("1");
    Click(W);
    // Draw: the last card of the pack, then a reshuffle in the middle of the hand.
    W.DeckPos = 50;
    const TCardDeck Middle = W.Deck;
    Click(W);
    QVERIFY(W.Hands[0][0].Suit == Middle[51].Suit && W.Hands[0][0].Value == Middle[51].Value);
    QVERIFY(W.Deck != Middle);
    QCOMPARE(W.DeckPos, 3);
    QVERIFY(W.Hands[0][4].Suit == W.Deck[3].Suit && W.Hands[0][4].Value == W.Deck[3].Value);
    QCOMPARE(int(W.Deck.size()), 52);
}

void TestRound::typingReplacesAFocusedBet() {
    TfPoker& W = *Window;
    W.mOptionsBetDefault1->trigger();
    Click(W);
    // The focus that Deal gives, then the one a refusal gives: the first key replaces.
    for (const char* Key : {"3", "3", "3", "3", "3"}) {
        QWidget* Box = QApplication::focusWidget();
        QVERIFY(Box != nullptr);
        QTest::keyClicks(Box, Key);
        QTest::keyClick(Box, Qt::Key_Tab);
    }
    W.edBet2->setText("9");
    TBoxCloser Closer;
    Click(W);
    QCOMPARE(Closer.Seen.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), W.edBet2);
    QTest::keyClicks(W.edBet2, "3");
    QCOMPARE(W.edBet2->text(), QString("3"));
    Click(W);
    QCOMPARE(Closer.Seen.size(), 1);
    QCOMPARE(W.edBalance->text(), QString("85"));
    QCOMPARE(W.AcceptedBets, (std::array<int32_t, 5>{3, 3, 3, 3, 3}));
}

void TestRound::roundFromTheKeyboard() {
    TfPoker& W = *Window;
    SetHands(W, 2);
    StackDeck(W, Cards("20 41 62 83 T0 J1 Q2 K3 A0 92 32 53 70 A1 K0 T2 J3 43 51"));
    // Through the window, as a keyboard types: each key goes to the focused widget.
    const auto Key = [&W](Qt::Key Code, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QTest::keyClick(W.windowHandle(), Code, Modifiers);
    };
    const auto Marks = [&W] {
        QString Marked;
        for (size_t h = 0; h < 2; ++h) {
            for (size_t c = 0; c < 5; ++c) {
                Marked += W.shBorders[h][c][0]->isVisible() ? 'x' : '.';
            }
        }
        return Marked;
    };
    QTRY_COMPARE(QApplication::focusWidget(), W.edBet0);
    Key(Qt::Key_Return);
    QCOMPARE(W.btAction->text(), QString("Bet"));
    Key(Qt::Key_2);
    Key(Qt::Key_Tab);
    Key(Qt::Key_5);
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(W.btAction->text(), QString("Hit"));
    QCOMPARE(W.edBalance->text(), QString("93"));
    QCOMPARE(QApplication::focusWidget(), W.edBet1);

    // Hand 2's box: its cards 1 and 5 (from the keypad); 6 is no card.
    Key(Qt::Key_1);
    Key(Qt::Key_5, Qt::KeypadModifier);
    Key(Qt::Key_6);
    QCOMPARE(Marks(), QString(".....x...x"));
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    Key(Qt::Key_3);
    Key(Qt::Key_3);
    Key(Qt::Key_4);
    // A held key clicks once, and a key with Ctrl is no card key.
    QKeyEvent Held(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2", true);
    QApplication::sendEvent(W.edBet0, &Held);
    Key(Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(Marks(), QString("...x.x...x"));
    QCOMPARE(W.edBet0->text(), QString("2"));
    QCOMPARE(W.edBet1->text(), QString("5"));

    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), W.btAction);
    Key(Qt::Key_Return);
    QCOMPARE(W.btAction->text(), QString("Deal"));
    QCOMPARE(HandText(W, 0), QString("32 53 70 83 A1"));
    QCOMPARE(HandText(W, 1), QString("J1 K0 T2 J3 92"));
    QCOMPARE(W.edHand1->text(), QString("Pair"));
    QCOMPARE(W.edBalance->text(), QString("98"));

    // Return does nothing while the button is disabled.
    W.btAction->setEnabled(false);
    W.edBet0->setFocus();
    Key(Qt::Key_Return);
    QCOMPARE(W.btAction->text(), QString("Deal"));
    QCOMPARE(W.DeckPos, 16);
}

void TestRound::badPictures_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message"); // the box's first line; %1 the file
    const QString Open = "Unable to open file \"%1\": ";
    const QString Load = "Unable to load picture \"%1\": ";
    const std::pair<const char*, QString> Damages[] = {
        {"missing", Open + "No such file or directory"},
        {"empty", Load + "The file is empty"},
        {"not a PNG", Load + "This is not a PNG picture"},
        {"cut short", Load + "The file ends too early"},
        {"bad checksum", Load + "The picture is damaged (checksum)"},
        {"directory", Open + "Is a directory"},
        {"FIFO", Open + "Not a regular file"},
        {"dangling link", Open + "No such file or directory"},
        {"too large to decode", Load + "The picture is too large to decode (20000 x 20000 pixels)"},
        {"link to a picture", "no box: read as the picture it names"},
    };
    for (const char* Step : {"Deal", "Bet", "Hit keep", "Hit discard"}) {
        for (const auto& [Damage, Message] : Damages) {
            QTest::addRow("%s at %s", Damage, Step) << Damage << Step << Message;
        }
    }
}

void TestRound::badPictures() {
    QFETCH(QString, damage);
    QFETCH(QString, step);
    QFETCH(QString, message);
    TfPoker& W = *Window;
    SetHands(W, 2);
    const bool Discard = step == "Hit discard";
    if (Discard) {
        W.mOptionsDiscard->trigger();
    }
    StackDeck(W, Cards("20 41 62 83 T0 21 43 63 82 T1 A0 A1 A2 A3 K0 K1 K2"));
    // Deal reads the back, Bet the faces (145 is hand 1's third card), Hit the
    // replacements (114 is the second one drawn).
    const QString File = step == "Deal" ? "155.png" : step == "Bet" ? "145.png" : "114.png";
    const bool Fails = damage != "link to a picture";
    const auto Damage = [&] { DamagePicture(*Session.Pictures, "cmagedeck/" + File, damage); };

    TBoxCloser Closer;
    if (step == "Deal") {
        Damage();
    }
    Click(W);
    if (step == "Deal") {
        // The deal stops at the first picture: nothing drawn beyond it, nothing charged.
        QCOMPARE(Closer.Seen.size(), Fails ? 1 : 0);
        QCOMPARE(W.btAction->text(), Fails ? QString("Deal") : QString("Bet"));
        QCOMPARE(W.DeckPos, Fails ? 0 : 9);
        QCOMPARE(Shown(W.imCard00), Fails ? 0 : 155);
        QCOMPARE(W.edBalance->text(), QString("100"));
    } else {
        QCOMPARE(Closer.Seen.size(), 0);
        W.edBet0->setText("4");
        W.edBet1->setText("1");
        if (step == "Bet") {
            Damage();
        }
        Click(W);
        QCOMPARE(W.edBalance->text(), QString("95"));
        QCOMPARE(W.btAction->text(), QString("Hit"));
        QVERIFY(W.edBet0->isReadOnly() && W.edBet1->isReadOnly());
        if (step != "Bet") {
            QCOMPARE(Closer.Seen.size(), 0);
            Damage();
            // The same draw both ways: hand 0 keeps cards 1 and 3, hand 1 card 0.
            const QList<std::pair<int, int>> Marks =
                Discard ? QList<std::pair<int, int>>{{0, 0}, {0, 2}, {0, 4}, {1, 1},
                                                     {1, 2}, {1, 3}, {1, 4}}
                        : QList<std::pair<int, int>>{{0, 1}, {0, 3}, {1, 0}};
            for (const auto& [h, c] : Marks) {
                Mark(W, h, c);
            }
            Click(W);
            QCOMPARE(HandText(W, 0), QString("A0 41 A1 83 A2"));
            QCOMPARE(HandText(W, 1), QString("21 A3 K0 K1 K2"));
            QCOMPARE(W.edHand0->text(), QString("Three of a Kind"));
            QCOMPARE(W.edHand1->text(), QString("Three of a Kind"));
            QCOMPARE(W.edPayoutTotal->text(), QString("15"));
            QCOMPARE(W.edBalance->text(), QString("110"));
            QCOMPARE(W.btAction->text(), QString("Deal"));
            QVERIFY(!W.edBet0->isReadOnly() && !W.edBet1->isReadOnly());
            for (size_t h = 0; h < 2; ++h) {
                for (size_t c = 0; c < 5; ++c) {
                    QVERIFY(W.shBorders[h][c][0]->isHidden());
                }
            }
        }
        // Every other card is on view; the failing slot is empty, never its old picture.
        const std::pair<size_t, size_t> Failing =
            step == "Bet" ? std::pair{1u, 2u} : std::pair{0u, 2u};
        for (size_t h = 0; h < 2; ++h) {
            for (size_t c = 0; c < 5; ++c) {
                const THandCard& Slot = W.Hands[h][c];
                const int Expected =
                    Fails && std::pair{h, c} == Failing ? 0 : CardNumber(Slot.Card());
                QCOMPARE(Shown(W.imCards[h][c]), Expected);
            }
        }
        QCOMPARE(Closer.Seen.size(), Fails ? 1 : 0);
    }
    if (Fails) {
        QCOMPARE(Closer.Seen[0].Title, QString("Vantrel"));
        QCOMPARE(Closer.Seen[0].Icon, QMessageBox::Critical);
        QCOMPARE(Closer.Seen[0].Text.section('\n', 0, 0), message.arg("cmagedeck/" + File));
    }
}

void TestRound::pictureFailureComesBeforeGameOver() {
    TfPoker& W = *Window;
    SetHands(W, 1);
    StackDeck(W, Cards("20 41 62 83 T0 A0"));
    W.edBalance->setText("4");
    Click(W);
    W.edBet0->setText("4");
    Click(W);
    DamagePicture(*Session.Pictures, "cmagedeck/101.png", "missing");
    Mark(W, 0, 1);
    Mark(W, 0, 2);
    Mark(W, 0, 3);
    Mark(W, 0, 4);
    TBoxCloser Closer;
    Click(W);
    QCOMPARE(Closer.Seen.size(), 2);
    QVERIFY(Closer.Seen[0].Text.contains("cmagedeck/101.png"));
    QCOMPARE(Closer.Seen[1].Title, QString("Game over"));
    QCOMPARE(W.edBalance->text(), QString("0"));
    QVERIFY(!W.btAction->isEnabled());
}

// Run at scale 1 and again at scale 2 (test_round_2x), where every card is read with its
// twin. Each click ends within a few seconds and the process stays under 256 MiB, though a
// procfs file reads without end, a chunk may declare 2 GiB or inflate to 8 MB, and 16 MB of
// empty deflate blocks before a card's rows took 0.8 s to decode. The 16 MB files spoil one
// picture each: a deck of them would be 850 MB.
void TestRound::hostilePictures_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("files");   // back, face (hand 0's first), faces, twins, all
    QTest::addColumn<QString>("message"); // the box's first line, %1 the file; empty: none
    const QString Load = "Unable to load picture \"%1\": ";
    const QString Large = Load + "The file is too large (more than 16777216 bytes)";
    const QString System = Load + "This is a file of the system (%2), not a picture";
    const QString Longer = Load + "A chunk is longer than the file (2147483647 bytes)";
    const QString Early = Load + "The file ends too early";
    const QString Padded = Load + "The picture data is padded with empty blocks";
    const QString Interlaced =
        Load + "The picture is too large to decode (2048 x 2048 pixels, interlaced)";
    const QString Tall =
        Load + "The picture is too large to decode (1 x 1048576 pixels, interlaced)";
    const struct {
        const char* Row;
        const char* Damage;
        const char* Files;
        QString Message;
    } Rows[] = {
        // Refused before any read.
        {"procfs link as the back", "procfs link", "back", System.arg("%1", "procfs")},
        {"procfs link as a face", "procfs link", "face", System.arg("%1", "procfs")},
        {"procfs link as every twin", "procfs link", "twins", ""},
        {"sysfs link as a face", "sysfs link", "face", System.arg("%1", "sysfs")},
        {"a byte over the size limit", "over the size limit", "face", Large},
        // Only its top-left part is decoded.
        {"tall declared size, every picture", "tall", "all", ""},
        {"interlaced beyond the size limit", "interlaced too large", "face", Interlaced},
        {"beyond the size limit, every twin", "too large to decode", "twins", ""},
        {"not a PNG, every twin", "not a PNG", "twins", ""},
        {"interlaced, every twin", "interlaced twin", "twins", ""},
        // Chunks the game never uses, declaring more than the file holds or inflating to
        // far more: skipped unread.
        {"2 GiB tEXt as the back", "2 GiB tEXt", "back", Longer},
        {"2 GiB tEXt, every face", "2 GiB tEXt", "faces", Longer},
        {"2 GiB tEXt, every twin", "2 GiB tEXt", "twins", ""},
        {"2 GiB zTXt, every face", "2 GiB zTXt", "faces", Longer},
        {"2 GiB iTXt, every twin", "2 GiB iTXt", "twins", ""},
        {"2 GiB sCAL as the back", "2 GiB sCAL", "back", Longer},
        {"2 GiB pCAL, every face", "2 GiB pCAL", "faces", Longer},
        {"2 GiB sPLT, every twin", "2 GiB sPLT", "twins", ""},
        {"zTXt bomb as the back", "zTXt bomb", "back", ""},
        {"zTXt bomb, every face", "zTXt bomb", "faces", ""},
        {"zTXt bomb, every twin", "zTXt bomb", "twins", ""},
        {"zTXt bomb without data as the back", "zTXt bomb, no data", "back", Early},
        {"zTXt bomb without data, every face", "zTXt bomb, no data", "faces", Early},
        {"zTXt bomb without data, every twin", "zTXt bomb, no data", "twins", ""},
        {"tall interlaced, every face", "tall interlaced", "faces", Tall},
        {"tall interlaced, every twin", "tall interlaced", "twins", ""},
        {"65536 empty chunks and a picture, every face", "many tiny chunks", "faces",
         Load + "Too many chunks (more than 4096)"},
        {"near the size limit, every picture", "near the size limit", "all", ""},
        {"near the size limit, every twin", "near the size limit", "twins", ""},
        // Valid pictures whose zlib streams begin with 16.2 MB of empty blocks.
        {"16 MB of empty dynamic blocks as the back", "empty dynamic blocks", "back", Padded},
        {"16 MB of empty dynamic blocks as a face", "empty dynamic blocks", "face", Padded},
        {"16 MB of empty stored blocks as the back", "empty stored blocks", "back", Padded},
        {"16 MB of empty stored blocks as a face", "empty stored blocks", "face", Padded},
    };
    for (const auto& Row : Rows) {
        QTest::newRow(Row.Row) << QString(Row.Damage) << QString(Row.Files) << Row.Message;
    }
}

void TestRound::hostilePictures() {
    QFETCH(QString, damage);
    QFETCH(QString, files);
    QFETCH(QString, message);
    TfPoker& W = *Window;
    const qreal Scale = W.imCard00->devicePixelRatioF();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        QCOMPARE(Scale, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    Session.Pictures->AddTwins();
    SetHands(W, 5);
    W.mOptionsBetDefault1->trigger();
    StackDeck(W, Cards("A0"));
    QSet<int> Damaged;
    if (files == "back") {
        Damaged << BackNumber;
    } else if (files == "face") {
        Damaged << 101;
    } else {
        for (int Number = 101; Number <= (files == "faces" ? 152 : 155); ++Number) {
            Damaged << Number;
        }
    }
    const bool Twins = files == "twins";
    // The pictures of their card's size.
    const QStringList TwinSized = {"interlaced twin", "zTXt bomb", "near the size limit"};
    // Every face refused: Bet and Hit each report their first.
    const bool Boxes = files == "faces" && !message.isEmpty();
    for (const int Number : Damaged) {
        const std::string File = Twins ? TwinFileName(Number) : PictureFileName(Number);
        DamagePicture(*Session.Pictures, "cmagedeck/" + QString::fromStdString(File), damage);
    }

    TBoxCloser Closer;
    QElapsedTimer Clock;
    const auto Step = [&] {
        Clock.start();
        Click(W);
        return Clock.elapsed();
    };
    // Every slot in play shows its card's twin, its picture, its tall picture's top-left
    // part, or nothing when its picture is refused.
    const auto Slots = [&]() -> QString {
        for (size_t h = 0; h < 5; ++h) {
            for (size_t c = 0; c < 5; ++c) {
                const THandCard& Slot = W.Hands[h][c];
                const int Number = Slot.FaceUp ? CardNumber(Slot.Card()) : BackNumber;
                const QPixmap Shown = W.imCards[h][c]->pixmap();
                const bool Hit = Damaged.contains(Number);
                const bool Refused = Hit && !message.isEmpty();
                // A picture of the card's size keeps its twin, a tall one's has the wrong
                // size; of the spoilt twins only those of the twin's size can be used.
                const bool Sharp = Scale > 1 && (!Hit || TwinSized.contains(damage));
                const QString Kind = Refused         ? "nothing"
                                     : Sharp         ? (Hit && Twins ? "pattern twin" : "twin")
                                     : Hit && !Twins ? "pattern"
                                                     : "picture";
                // The label shows its picture's top-left part, as much as fits.
                const QImage Want = Expected(Number, Kind);
                const bool Right =
                    Refused ? Shown.isNull()
                            : Shown.devicePixelRatio() == (Kind.endsWith("twin") ? 2 : 1) &&
                                  Shown.toImage()
                                          .copy(Want.rect())
                                          .convertToFormat(QImage::Format_ARGB32) == Want;
                if (!Right) {
                    return QString("slot %1%2 does not show %3 of %4")
                        .arg(h)
                        .arg(c)
                        .arg(Kind)
                        .arg(Number);
                }
            }
        }
        return {};
    };
    const auto Box = [&](int Number) {
        return message.arg("cmagedeck/" + QString::fromStdString(PictureFileName(Number)));
    };

    // Read afresh at every show, the same each round.
    const int Rounds = damage == "tall" ? 3 : 1;
    for (int Round = 0; Round < Rounds; ++Round) {
        const qint64 Deal = Step();
        QVERIFY2(Deal < 5000, qPrintable(QString("Deal took %1 ms").arg(Deal)));
        if (files == "back" && !message.isEmpty()) {
            // The deal stops at the first picture and charges nothing.
            QCOMPARE(Closer.Seen.size(), 1);
            QCOMPARE(Closer.Seen[0].Title, QString("Vantrel"));
            QCOMPARE(Closer.Seen[0].Text.section('\n', 0, 0), Box(BackNumber));
            QCOMPARE(W.DeckPos, 0);
            QVERIFY(W.imCard00->pixmap().isNull());
            QCOMPARE(W.btAction->text(), QString("Deal"));
            QCOMPARE(W.edBalance->text(), QString("100"));
            break;
        }
        QCOMPARE(Closer.Seen.size(), 0);
        QString Fault = Slots();
        QVERIFY2(Fault.isEmpty(), qPrintable("after Deal, " + Fault));
        const qint64 Bet = Step();
        QVERIFY2(Bet < 5000, qPrintable(QString("Bet took %1 ms").arg(Bet)));
        QCOMPARE(W.btAction->text(), QString("Hit"));
        Fault = Slots();
        QVERIFY2(Fault.isEmpty(), qPrintable("after Bet, " + Fault));
        if (files == "face" || Boxes) {
            QCOMPARE(Closer.Seen.size(), 1);
            QCOMPARE(Closer.Seen[0].Title, QString("Vantrel"));
            QCOMPARE(Closer.Seen[0].Text.section('\n', 0, 0), Box(101));
        }
        if (files == "face") {
            break;
        }
        QCOMPARE(Closer.Seen.size(), Boxes ? 1 : 0);
        const qint64 Hit = Step();
        QVERIFY2(Hit < 5000, qPrintable(QString("Hit took %1 ms").arg(Hit)));
        QCOMPARE(W.btAction->text(), QString("Deal"));
        Fault = Slots();
        QVERIFY2(Fault.isEmpty(), qPrintable("after Hit, " + Fault));
        QCOMPARE(Closer.Seen.size(), Boxes ? 2 : 0);
        if (Boxes) {
            // Nothing was marked: hand 0's first card is the first one drawn.
            const THandCard& First = W.Hands[0][0];
            QCOMPARE(Closer.Seen[1].Text.section('\n', 0, 0), Box(CardNumber(First.Card())));
        }
    }
    // The peak is the whole run's, of every row so far; it is some 60 MB. The sanitizer's
    // quarantine and shadow take the process far beyond it.
    if (!Sanitized) {
        rusage Usage{};
        getrusage(RUSAGE_SELF, &Usage);
        QVERIFY2(Usage.ru_maxrss < 256 * 1024,
                 qPrintable(QString("peak %1 KiB").arg(Usage.ru_maxrss)));
    }
}

// After each step the screen shows the table as the window draws it: no card, bar or box is
// left as it was where it changed.
void TestRound::screenShowsEachStep() {
    TfPoker& W = *Window;
    W.mOptionsBetDefault1->trigger();
    QTRY_VERIFY2(ScreenShowsWindow(W), "before the deal");
    Click(W);
    QTRY_VERIFY2(ScreenShowsWindow(W), "after Deal");
    Click(W);
    QTRY_VERIFY2(ScreenShowsWindow(W), "after Bet");
    for (int h = 0; h < 5; ++h) {
        Mark(W, h, h);
        Mark(W, h, 4 - h);
    }
    QTRY_VERIFY2(ScreenShowsWindow(W), "after the marks");
    Mark(W, 0, 0);
    QTRY_VERIFY2(ScreenShowsWindow(W), "after a mark taken back");
    Click(W);
    QTRY_VERIFY2(ScreenShowsWindow(W), "after Hit");
    W.mOptionsDiscard->trigger();
    Click(W);
    QTRY_VERIFY2(ScreenShowsWindow(W), "after the next Deal, in red");
}

QTEST_MAIN(TestRound)
#include "test_round.moc"
