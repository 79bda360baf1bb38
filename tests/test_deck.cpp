#include "tests/cardfixture.h"

#include <QTest>

#include <map>
#include <stdexcept>
#include <utility>

namespace {

// The deck must hold at least n cards, since the index is not checked here.
QString Leading(const TCardDeck& Deck, int n) {
    QStringList Words;
    for (int i = 0; i < n; ++i) {
        Words << QString::fromStdString(CardText(Deck[size_t(i)]));
    }
    return Words.join(' ');
}

} // namespace

class TestDeck : public QObject {
    Q_OBJECT

private slots:
    void generatorMatchesReference();
    void buildOrder_data();
    void buildOrder();
    void shuffleFixesOrder_data();
    void shuffleFixesOrder();
    void onePassDrawsEveryCard_data();
    void onePassDrawsEveryCard();
    void equalSeedsGiveEqualDecks();
    void shufflesKeepFullPack();
    void badCallsThrow();
    void pictureNumbers();
};

void TestDeck::generatorMatchesReference() {
    // Reference outputs of MT19937 for seed 5489: 1st 3499211612, 2nd 581869302,
    // 10000th 4123659995. Each is checked through a draw below n: (r * n) >> 32.
    SeedRandom(5489);
    QCOMPARE(RandomBelow(52), 42); // 3499211612 * 52 = 181959003824, / 2^32 = 42.36
    QCOMPARE(RandomBelow(52), 7);  // 581869302 * 52 = 30257203704, / 2^32 = 7.04
    // Two outputs are used up already and this loop takes 9997 more, so the next draw is the
    // 10000th. The count holds only while RandomBelow uses exactly one output per call; a version
    // that rejected and redrew values would fail here.
    for (int i = 2; i < 9999; ++i) {
        RandomBelow(52);
    }
    QCOMPARE(RandomBelow(104), 99); // 4123659995 * 104 / 2^32 = 99.86
    // The largest output never reaches n: no off-by-one at the top of the range.
    SeedRandom(1);
    QCOMPARE(RandomBelow(104), 43);  // 1791095845 * 104 / 2^32 = 43.37
    QCOMPARE(RandomBelow(104), 103); // 4282876139 * 104 / 2^32 = 103.70
}

// With two packs the equal cards lie side by side: the card at index i of one pack is found at 2 *
// i and 2 * i + 1 of two. The king of suit 0 moves from 12 to 24 and 25.
void TestDeck::buildOrder_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("card");
    QTest::newRow("52 ace of suit 0") << 52 << 0 << "A0";
    QTest::newRow("52 two of suit 0") << 52 << 1 << "20";
    QTest::newRow("52 king of suit 0") << 52 << 12 << "K0";
    QTest::newRow("52 ace of suit 1") << 52 << 13 << "A1";
    QTest::newRow("52 king of suit 3") << 52 << 51 << "K3";
    QTest::newRow("104 ace of suit 0, first") << 104 << 0 << "A0";
    QTest::newRow("104 ace of suit 0, second") << 104 << 1 << "A0";
    QTest::newRow("104 two of suit 0") << 104 << 2 << "20";
    QTest::newRow("104 two of suit 0, second") << 104 << 3 << "20";
    QTest::newRow("104 king of suit 0") << 104 << 24 << "K0";
    QTest::newRow("104 king of suit 0, second") << 104 << 25 << "K0";
    QTest::newRow("104 ace of suit 1") << 104 << 26 << "A1";
    QTest::newRow("104 ace of suit 1, second") << 104 << 27 << "A1";
    QTest::newRow("104 king of suit 3") << 104 << 102 << "K3";
    QTest::newRow("104 king of suit 3, second") << 104 << 103 << "K3";
}

void TestDeck::buildOrder() {
    QFETCH(int, size);
    QFETCH(int, index);
    QFETCH(QString, card);
    TCardDeck Deck(7, TCard{9, 9}); // old contents and length must not matter
    BuildDeck(Deck, size);
    QCOMPARE(int(Deck.size()), size);
    QCOMPARE(QString::fromStdString(CardText(Deck[size_t(index)])), card);
    // The ace opens its suit but carries the value 14, not 1.
    QCOMPARE(Deck[0].Value, 14);
    QVERIFY(IsFullPack(Deck, size / 52));
}

void TestDeck::shuffleFixesOrder_data() {
    // Worked out by an independent MT19937 and the 250-exchange shuffle.
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("52") << 20261223u << 52 << "A3 93 41 A2 J3 52 32 92 J1 23 K1 70"
                        << "32 K0 31 21 43 20 J2 71 T0 J1 Q0 33";
    QTest::newRow("104") << 7u << 104 << "T2 53 Q0 J3 K3 K2 30 A1 63 60 90 60"
                         << "83 J0 90 70 91 23 53 A3 81 93 T1 K1";
}

void TestDeck::shuffleFixesOrder() {
    QFETCH(uint, seed);
    QFETCH(int, size);
    QFETCH(QString, first);
    QFETCH(QString, second);
    SeedRandom(seed);
    // A generator of one's own, seeded alike, deals the same and leaves the process-wide one
    // alone; the reshuffle at the end of the deck takes it too.
    TRandom Own(seed);
    TCardDeck Apart;
    BuildDeck(Apart, size);
    ShuffleDeck(Apart, Own);
    QCOMPARE(Leading(Apart, 12), first);
    QCOMPARE(NextCard(Apart, size - 1, Own), 0);
    QCOMPARE(Leading(Apart, 12), second);
    TCardDeck Deck;
    BuildDeck(Deck, size);
    ShuffleDeck(Deck);
    QCOMPARE(Leading(Deck, 12), first);
    // A reshuffle mixes on from the present order, not from the built one.
    ShuffleDeck(Deck);
    QCOMPARE(Leading(Deck, 12), second);
}

void TestDeck::onePassDrawsEveryCard_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("one pack") << 52;
    QTest::newRow("two packs") << 104;
}

void TestDeck::onePassDrawsEveryCard() {
    QFETCH(int, size);
    SeedRandom(99);
    TCardDeck Deck;
    BuildDeck(Deck, size);
    ShuffleDeck(Deck);
    const TCardDeck Before = Deck;
    TCardDeck Drawn;
    // The position before the first card, so the first draw gives index 0.
    int32_t Pos = -1;
    for (int i = 0; i < size; ++i) {
        Pos = NextCard(Deck, Pos);
        QCOMPARE(Pos, i);
        Drawn.push_back(Deck[size_t(Pos)]);
    }
    QVERIFY(IsFullPack(Drawn, size / 52));
    QVERIFY(Deck == Before); // drawing the last card does not shuffle by itself
    // Pos is the last index here. This call shuffles the deck in place and starts again at its
    // first card.
    Pos = NextCard(Deck, Pos);
    QCOMPARE(Pos, 0);
    QVERIFY(Deck != Before); // the draw after the last index did
    QVERIFY(IsFullPack(Deck, size / 52));
}

void TestDeck::equalSeedsGiveEqualDecks() {
    TCardDeck First, Second, Other;
    SeedRandom(123456);
    BuildDeck(First, 52);
    ShuffleDeck(First);
    SeedRandom(123456);
    BuildDeck(Second, 52);
    ShuffleDeck(Second);
    // The neighbouring seed shows that the seed has an effect: with a generator that ignored it,
    // the first two decks could agree as well.
    SeedRandom(123457);
    BuildDeck(Other, 52);
    ShuffleDeck(Other);
    QVERIFY(First == Second);
    QVERIFY(First != Other);
}

void TestDeck::shufflesKeepFullPack() {
    SeedRandom(4242);
    for (int Size : {52, 104}) {
        TCardDeck Deck;
        BuildDeck(Deck, Size);
        // The deck is not rebuilt between the shuffles. A card overwritten in any of them could
        // not come back through later exchanges, so one check at the end covers all 500.
        for (int i = 0; i < 500; ++i) {
            ShuffleDeck(Deck);
        }
        QVERIFY(IsFullPack(Deck, Size / 52));
    }
}

void TestDeck::badCallsThrow() {
    TCardDeck Deck;
    // 51, 53 and 103 are no multiples of 52. 0, 156 and -52 are, so a check of the remainder alone
    // would let them through.
    for (int Size : {0, 51, 53, 103, 156, -52}) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BuildDeck(Deck, Size));
    }
    // The refused sizes left the deck untouched. The three calls below need it empty: neither a
    // shuffle nor a draw, from the start or from a later position, is allowed without cards.
    QVERIFY(Deck.empty());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ShuffleDeck(Deck));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NextCard(Deck, -1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NextCard(Deck, 51));
}

// The faces' names are checked through the window's CardImageName; here what only the card
// model names: the back, and the twins.
void TestDeck::pictureNumbers() {
    QCOMPARE(PictureFileName(BackNumber), std::string("155.png"));
    QCOMPARE(TwinFileName(BackNumber), std::string("155@2x.png"));
    // Suit 3 with value 13 has the number 152, and the twin's name puts @2x before the extension,
    // the form Qt looks for on screens of double density.
    QCOMPARE(TwinFileName(CardNumber(TCard{3, 13})), std::string("152@2x.png"));
}

QTEST_APPLESS_MAIN(TestDeck)
#include "test_deck.moc"
