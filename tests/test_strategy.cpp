#include "odds/analysis.h"
#include "odds/cardcache.h"
#include "odds/parallel.h"
#include "odds/strategy.h"
#include "tests/cardfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Turns card text such as "J0 J1" into card types, in the order written. The tests below rely on a
// type being rank times four plus suit, with rank 0 for the two and 9 for the jack. Empty text
// stands for holding nothing.
std::vector<int32_t> TypesOf(const QString& Text) {
    std::vector<int32_t> Types;
    for (const TCard& Card : Cards(Text)) {
        Types.push_back(CardType(Card));
    }
    return Types;
}

// Reads a pay table written from the highest category down, while TPayTable is indexed from the
// lowest up, so field 0 goes to the last element. There must be no more fields than categories, or
// the index runs below zero. Categories without a field keep a pay of 0.
TPayTable PaysOf(const QString& Text) {
    const QStringList Fields = Text.split(',');
    TPayTable Pays{};
    for (int i = 0; i < Fields.size(); ++i) {
        Pays[static_cast<size_t>(CategoryCount - 1 - i)] = Fields[i].toLongLong();
    }
    return Pays;
}

// Status stays -1 when the program fails to start, crashes or runs out of time, so a test that
// expects 0 or 2 fails in those cases too.
struct TRun {
    int Status = -1;
    QString Out;
    QString Err;
};

// The analyzer's cache folder in every run, so that the tests never touch the user's.
QString CacheHome;

QString CardsKept() {
    return CacheHome + "/vantrel-odds";
}

// Making a card takes a while in a sanitized build.
TRun RunOdds(const QStringList& Arguments) {
    QProcess Process;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("XDG_CACHE_HOME", CacheHome);
    Process.setProcessEnvironment(Environment);
    Process.start(QStringLiteral(VANTREL_ODDS_BINARY), Arguments);
    TRun Run;
    if (Process.waitForFinished(600000) && Process.exitStatus() == QProcess::NormalExit) {
        Run.Status = Process.exitCode();
    }
    Run.Out = QString::fromUtf8(Process.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Process.readAllStandardError());
    return Run;
}

// A whole number over another from text like "1661/1081" or "1".
std::pair<TBigUInt, TBigUInt> FractionOf(const QString& Text) {
    // Both parts must fit in 64 bits, since toULongLong gives 0 for anything it can't read. A
    // whole number has no slash and gets the denominator 1.
    const QStringList Parts = Text.split('/');
    return {TBigUInt(Parts[0].toULongLong()),
            TBigUInt(Parts.size() > 1 ? Parts[1].toULongLong() : 1ull)};
}

// The line hand --card prints: its number, words, the cards kept, their return, and how much
// less than the best that is, if anything.
const QRegularExpression CardLine(
    R"(\ncard  line (\d+), (.+): (.+)  (\d+\.\d{6})  \((?:(best)|(\d+\.\d{6}) less)\)\n$)");

TDeal DealOf(const QString& Text) {
    TDeal Deal{};
    const std::vector<int32_t> Types = TypesOf(Text);
    std::copy(Types.begin(), Types.end(), Deal.begin());
    return Deal;
}

// The one-pack table and the data of its cards, made once for the tests that play them, and
// from one search the cards of as many lines as help and of at most 0, 1, 4, 10, 16 and 25.
struct TGame {
    TKindContext Context = KindContext(TRules::Game, GamePays());
    TGameOdds Odds{1, TRules::Game, 8, GamePays()};
    TStrategyData Data{Odds, 1, GamePays(), Context, 8};
    std::vector<std::optional<int32_t>> Lengths{std::nullopt, 0, 1, 4, 10, 16, 25};
    std::vector<TStrategyCard> Cards = Data.MakeCards(Lengths, {});
};

} // namespace

class TestStrategy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void words_data();
    void words();
    void smallCardReadByItsWords();
    void moreLinesNeverReturnLess();
    void readsDown();
    void cardCommand();
    void cardForAHand_data();
    void cardForAHand();
    void holdInAnyOrder_data();
    void holdInAnyOrder();
    void shortCardKeepsMadeHands_data();
    void shortCardKeepsMadeHands();
    void damagedCardMadeAgain();
    void keptCardsRead_data();
    void keptCardsRead();
    void progressOnTerminalOnly();
    void badOptions_data();
    void badOptions();

private:
    QTemporaryDir Cache;
    std::unique_ptr<TGame> Game;
};

void TestStrategy::initTestCase() {
    QVERIFY(Cache.isValid());
    CacheHome = Cache.path();
    Game = std::make_unique<TGame>();
}

void TestStrategy::words_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("pays"); // empty: the game's
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("wider"); // the widest line it belongs to, if any
    const QString Game = "game";
    const QString Standard = "standard";
    QTest::newRow("high pair") << "J0 J1" << Game << ""
                               << "high pair"
                               << "";
    QTest::newRow("low pair") << "T0 T3" << Game << ""
                              << "low pair"
                              << "";
    QTest::newRow("no pair pays") << "J0 J1" << Game << "800,50,25,9,6,4,3,2,0"
                                  << "pair"
                                  << "";
    QTest::newRow("two pair") << "50 51 K2 K3" << Game << ""
                              << "two pair"
                              << "three of a kind or two pair";
    QTest::newRow("royal flush") << "A2 K2 Q2 J2 T2" << Game << ""
                                 << "royal flush"
                                 << "a straight or better";
    QTest::newRow("the game's wheel is a flush") << "A2 22 32 42 52" << Game << ""
                                                 << "flush"
                                                 << "a straight or better";
    QTest::newRow("four to a royal flush") << "A2 K2 J2 T2" << Game << ""
                                           << "4 to a royal flush"
                                           << "4 to a straight flush";
    QTest::newRow("three to a royal flush, named") << "Q1 J1 T1" << Game << ""
                                                   << "suited Q J T"
                                                   << "3 to a straight flush";
    QTest::newRow("suited high cards") << "Q0 J0" << Game << ""
                                       << "suited Q J"
                                       << "2 to a royal flush";
    QTest::newRow("open straight flush draw") << "50 60 70 80" << Game << ""
                                              << "4 to a straight flush, no gap, no high card"
                                              << "4 to a straight flush";
    QTest::newRow("one way to fill") << "90 T0 J0 K0" << Game << ""
                                     << "4 to a straight flush, 1 gap, 2 high cards"
                                     << "4 to a straight flush";
    QTest::newRow("a gap") << "53 63 83" << Game << ""
                           << "3 to a straight flush, 1 gap, no high card"
                           << "3 to a straight flush";
    // An end of the ranks takes away a way to fill, as a gap does.
    QTest::newRow("two, three, four, standard") << "21 31 41" << Standard << ""
                                                << "3 to a straight flush, 1 gap, no high card"
                                                << "3 to a straight flush";
    QTest::newRow("ace, two, three, standard") << "A1 21 31" << Standard << ""
                                               << "3 to a straight flush, 2 gaps, 1 high card"
                                               << "3 to a straight flush";
    QTest::newRow("ace, two, three, game rules")
        << "A1 21 31" << Game << ""
        << "3 to a flush, and to a straight, 2 gaps, 1 high card"
        << "3 to a flush";
    QTest::newRow("flush draw") << "A3 93 53 23" << Game << ""
                                << "4 to a flush, 1 high card"
                                << "4 to a flush";
    QTest::newRow("outside straight, low end") << "21 32 43 50" << Game << ""
                                               << "4 to an outside straight, no high card"
                                               << "4 to an outside straight";
    QTest::newRow("inside straight, ace low") << "A1 22 33 40" << Game << ""
                                              << "4 to an inside straight, 1 high card"
                                              << "4 to an inside straight";
    QTest::newRow("four high cards") << "A1 K2 Q3 J0" << Game << ""
                                     << "4 to an inside straight, 4 high cards"
                                     << "4 to an inside straight";
    QTest::newRow("unsuited high cards") << "K1 Q2 J3" << Game << ""
                                         << "unsuited K Q J"
                                         << "3 unsuited high cards";
    QTest::newRow("a single card") << "Q2" << Game << ""
                                   << "Q alone"
                                   << "a high card alone";
    QTest::newRow("far apart") << "K1 52" << Game << ""
                               << "2 unsuited cards, no straight, 1 high card"
                               << "";
    QTest::newRow("nothing") << "" << Game << ""
                             << "discard everything"
                             << "";
    QTest::newRow("identical cards") << "A0 A0" << Game << ""
                                     << "two identical high cards"
                                     << "";
    // Four of a kind in the game's valuation.
    QTest::newRow("five of one value") << "A0 A0 A1 A2 A3" << Game << ""
                                       << "five of one value"
                                       << "a straight or better";
    QTest::newRow("four kept") << "A0 A1 A2 A3" << Game << ""
                               << "four of a kind"
                               << "four of a kind or better";
    QTest::newRow("two pair of identical cards") << "A0 A0 K0 K0" << Game << ""
                                                 << "two pair, of one suit"
                                                 << "three of a kind or two pair";
    QTest::newRow("flush with identical cards")
        << "A0 A0 K0 50" << Game << ""
        << "high pair and 2 more cards (1 high), of one suit"
        << "high pair and 2 more cards, of one suit";
}

void TestStrategy::words() {
    QFETCH(QString, held);
    QFETCH(QString, rules);
    QFETCH(QString, pays);
    QFETCH(QString, words);
    QFETCH(QString, wider);
    const TKindContext Context = KindContext(rules == "game" ? TRules::Game : TRules::Standard,
                                             pays.isEmpty() ? GamePays() : PaysOf(pays));
    const TKind Kind = HoldKind(TypesOf(held), Context);
    QCOMPARE(QString::fromStdString(KindWords(Kind, Context)), words);
    const std::vector<TKind> Wider = WiderKinds(Kind);
    QCOMPARE(Wider.empty() ? QString() : QString::fromStdString(KindWords(Wider.back(), Context)),
             wider);
    // The order of the cards does not matter.
    std::vector<int32_t> Reversed = TypesOf(held);
    std::reverse(Reversed.begin(), Reversed.end());
    QCOMPARE(HoldKind(Reversed, Context), Kind);
    // A kind and each wider line come back from their codes as they were, as a kept card needs.
    std::vector<TKind> All = Wider;
    All.push_back(Kind);
    for (const TKind& Each : All) {
        const std::optional<TKind> Back = TKind::FromCode(Each.Code());
        QVERIFY(Back && *Back == Each);
        QCOMPARE(KindWords(*Back, Context), KindWords(Each, Context));
    }
}

void TestStrategy::smallCardReadByItsWords() {
    const TKindContext& Context = Game->Context;
    const auto Kind = [&](const QString& Held) { return HoldKind(TypesOf(Held), Context); };
    // A card of a few lines: ties under the card's rule, the lowest, in a flush or a full house;
    // a line of a rule of its own; and holds of the same ranks, a pair of high cards read as
    // "a high card alone".
    const std::vector<TLine> Card{{WiderKinds(Kind("50 51 52")).back(), TTie::Lowest},
                                  {WiderKinds(Kind("A3 93 53 23")).back(), TTie::Lowest},
                                  {WiderKinds(Kind("Q2")).back(), TTie::Highest},
                                  {Kind("T0 T1"), TTie::Lowest},
                                  {Kind(""), TTie::Lowest}};
    QCOMPARE(CardTie(Card), TTie::Lowest);
    QStringList Words;
    for (const TLine& Line : Card) {
        Words << QString::fromStdString(LineWords(Line, CardTie(Card), Context));
    }
    QCOMPARE(Words, QStringList({"three of a kind or two pair", "4 to a flush",
                                 "a high card alone (keep the highest)", "low pair",
                                 "discard everything"}));
    const QString Heading =
        QString::fromStdString(CardHeading("Card", TTie::Lowest, true)).simplified();
    QVERIFY2(Heading.contains("keep the lowest: the one whose highest card is lowest, then whose "
                              "next card is") &&
                 Heading.contains("Of holds of one suit and the same ranks, keep the one whose "
                                  "suit the deal holds fewest of, then the one whose other cards "
                                  "of that suit are lowest."),
             qPrintable(Heading));

    // What the words say of a hold: its cards, the highest first, and their suit.
    struct THeld {
        int32_t Count = 0;
        std::array<int32_t, 5> Ranks{-1, -1, -1, -1, -1}; // highest first; -1: no card
        int32_t Suit = -1;                                // -1: no card, -2: more than one
    };
    const auto Fits = [](size_t Line, const THeld& Held) {
        const auto& R = Held.Ranks;
        switch (Line) {
        case 0:
            return (Held.Count == 3 && R[0] == R[2]) ||
                   (Held.Count == 4 && R[0] == R[1] && R[2] == R[3] && R[1] != R[2]);
        case 1:
            // No straight flush can take in four of a suit so far apart: the game's rules have
            // no ace-low straight flush.
            return Held.Count == 4 && Held.Suit >= 0 && R[0] - R[3] > 4;
        case 2:
            return Held.Count == 1 && R[0] >= 9;
        case 3:
            return Held.Count == 2 && R[0] == R[1] && R[0] < 9;
        default:
            return Held.Count == 0;
        }
    };
    // The deal's cards of a suit but the held ones, the highest first, and how many it has.
    const auto OfSuit = [](const TDeal& Dealt, uint32_t Mask, int32_t Suit) {
        std::vector<int32_t> Others;
        int32_t Count = 0;
        for (size_t i = 0; i < 5; ++i) {
            if (Dealt[i] % 4 == Suit) {
                ++Count;
                if (((Mask >> i) & 1) == 0) {
                    Others.push_back(Dealt[i] / 4);
                }
            }
        }
        std::sort(Others.rbegin(), Others.rend());
        return std::pair(Count, Others);
    };

    // Every deal, its cards in a shuffled order, played by the first line that fits one of its
    // holds, and of several, the one the line's rule keeps.
    const int32_t Left = CardsLeft(1);
    int64_t Scale = 1;
    for (int32_t Drawn = 0; Drawn <= 5; ++Drawn) {
        Scale = std::lcm(Scale, Choose(Left, Drawn));
    }
    // By the lowest card, on a few threads, each its own shuffles and sums.
    struct TSums {
        std::vector<TUInt128> Returned;
        std::vector<TUInt128> Deals;
        bool SuitsDecided = false;
    };
    std::vector<TSums> ByLowest(
        52, {std::vector<TUInt128>(Card.size()), std::vector<TUInt128>(Card.size())});
    ParallelFor(ByLowest.size(), 4, [&](size_t, size_t Lowest) {
        std::vector<TUInt128>& Returned = ByLowest[Lowest].Returned;
        std::vector<TUInt128>& Deals = ByLowest[Lowest].Deals;
        bool& SuitsDecided = ByLowest[Lowest].SuitsDecided;
        std::mt19937 Random(static_cast<uint32_t>(40 + Lowest));
        TDeal Sorted{static_cast<int32_t>(Lowest)};
        for (Sorted[1] = Sorted[0] + 1; Sorted[1] < 52; ++Sorted[1]) {
            for (Sorted[2] = Sorted[1] + 1; Sorted[2] < 52; ++Sorted[2]) {
                for (Sorted[3] = Sorted[2] + 1; Sorted[3] < 52; ++Sorted[3]) {
                    for (Sorted[4] = Sorted[3] + 1; Sorted[4] < 52; ++Sorted[4]) {
                        std::array<uint32_t, 5> From{0, 1, 2, 3, 4};
                        std::shuffle(From.begin(), From.end(), Random);
                        TDeal Dealt{};
                        for (size_t i = 0; i < 5; ++i) {
                            Dealt[i] = Sorted[From[i]];
                        }
                        std::array<THeld, 32> Holds{};
                        for (uint32_t m = 0; m < 32; ++m) {
                            THeld& Held = Holds[m];
                            for (size_t i = 0; i < 5; ++i) {
                                if ((m >> i) & 1) {
                                    Held.Ranks[static_cast<size_t>(Held.Count++)] = Dealt[i] / 4;
                                    const int32_t Suit = Dealt[i] % 4;
                                    Held.Suit = Held.Suit == -1 || Held.Suit == Suit ? Suit : -2;
                                }
                            }
                            std::sort(Held.Ranks.rbegin(), Held.Ranks.rend());
                        }
                        size_t Line = 0;
                        uint32_t Mask = 32;
                        for (; Mask == 32; ++Line) {
                            for (uint32_t m = 0; m < 32; ++m) {
                                if (!Fits(Line, Holds[m])) {
                                    continue;
                                }
                                const THeld& Kept = Holds[Mask % 32];
                                const bool Highest = Line == 2;
                                if (Mask == 32 || (Highest ? Holds[m].Ranks > Kept.Ranks
                                                           : Holds[m].Ranks < Kept.Ranks)) {
                                    Mask = m;
                                } else if (Holds[m].Ranks == Kept.Ranks && Kept.Suit >= 0) {
                                    // Of one suit and the same ranks: by the suit's other cards.
                                    const auto Now = OfSuit(Dealt, Mask, Kept.Suit);
                                    const auto Other = OfSuit(Dealt, m, Holds[m].Suit);
                                    SuitsDecided = SuitsDecided || Now != Other;
                                    Mask = Other < Now ? m : Mask;
                                }
                            }
                        }
                        --Line;
                        uint32_t SortedMask = 0;
                        for (size_t i = 0; i < 5; ++i) {
                            SortedMask |= ((Mask >> i) & 1) << From[i];
                        }
                        const THold Hold = HoldsFromSubsets(Game->Odds.SubsetCounts(Sorted), Left,
                                                            GamePays())[SortedMask];
                        Returned[Line] += static_cast<uint64_t>(Hold.PaySum * (Scale / Hold.Draws));
                        ++Deals[Line];
                    }
                }
            }
        }
    });
    std::vector<TUInt128> Returned(Card.size());
    std::vector<TUInt128> Deals(Card.size());
    bool SuitsDecided = false;
    for (const TSums& Sums : ByLowest) {
        for (size_t i = 0; i < Card.size(); ++i) {
            Returned[i] += Sums.Returned[i];
            Deals[i] += Sums.Deals[i];
        }
        SuitsDecided = SuitsDecided || Sums.SuitsDecided;
    }
    const TStrategyCard Played = Game->Data.Play(Card);
    QCOMPARE(Played.Lines.size(), Card.size());
    TUInt128 All = 0;
    for (size_t i = 0; i < Card.size(); ++i) {
        QVERIFY(Deals[i] > 0);
        QVERIFY2(Played.Lines[i].Deals == Deals[i], qPrintable(QString::number(i)));
        QVERIFY2(Played.Lines[i].Returned == Returned[i], qPrintable(QString::number(i)));
        All += Returned[i];
    }
    QCOMPARE(Played.Scale, Scale);
    QVERIFY(Played.Returned == All);
    QVERIFY(Played.Deals == TUInt128(2598960));
    QVERIFY(SuitsDecided && Played.SuitsDecide);
}

void TestStrategy::moreLinesNeverReturnLess() {
    const auto Return = [](const TStrategyCard& Card) {
        return static_cast<double>(Card.Returned) /
               (static_cast<double>(Card.Deals) * static_cast<double>(Card.Scale));
    };
    const TStrategyCard& Full = Game->Cards[0];
    TUInt128 Before = 0;
    for (size_t i = 2; i < Game->Cards.size(); ++i) {
        const TStrategyCard& Card = Game->Cards[i];
        const int32_t Lines = *Game->Lengths[i];
        // Not counting the last line, to discard everything.
        QVERIFY(Card.Lines.size() <= static_cast<size_t>(Lines) + 1);
        QVERIFY2(Card.Returned >= Before, qPrintable(QString::number(Lines)));
        QVERIFY(Full.Returned >= Card.Returned);
        Before = Card.Returned;
        // Each card ends with the line every deal offers, and every line is picked.
        QCOMPARE(Card.Lines.back().Kind, HoldKind({}, Game->Context));
        for (const TCardLine& Line : Card.Lines) {
            QVERIFY(Line.Deals > 0);
        }
        // Played again, the card returns what it was made with.
        QVERIFY(Game->Data.Play(LinesOf(Card)).Returned == Card.Returned);
    }
    // A card of one line keeps every royal flush, straight flush and four of a kind: that line
    // takes all three.
    const TStrategyCard& Single = Game->Cards[2];
    QCOMPARE(Single.Lines.size(), size_t(2));
    for (const QString Deal : {"T1 J1 Q1 K1 A1", "51 61 71 81 91", "90 91 92 93 20"}) {
        const TCardPick Pick = PickByCard(LinesOf(Single), DealOf(Deal), Game->Context);
        QCOMPARE(Pick.Line, size_t(0));
        QVERIFY(std::popcount(Pick.Mask) >= 4);
    }
    // No line but the last is to throw every card away: what drawing five returns, over every
    // deal.
    const TStrategyCard& None = Game->Cards[1];
    QCOMPARE(None.Lines.size(), size_t(1));
    TUInt128 Drawn = 0;
    for (const TDealClass& Class : DealClasses(1)) {
        const THold Hold =
            HoldsFromSubsets(Game->Odds.SubsetCounts(Class.Deal), CardsLeft(1), GamePays())[0];
        Drawn += static_cast<uint64_t>(Class.Weight * Hold.PaySum * (None.Scale / Hold.Draws));
    }
    QVERIFY(None.Returned == Drawn);
    // The whole card comes within 0.00005 of the best play.
    QVERIFY(Return(Full) > 0.99480);
    QVERIFY(Full.Returned < Full.Optimal);
    QVERIFY((Full.Optimal - Full.Returned) * 20000 <
            Full.Deals * static_cast<uint64_t>(Full.Scale));
}

void TestStrategy::readsDown() {
    // Two lines next to each other that no deal offers together could change places without
    // changing a thing: the one of the higher return comes first.
    std::vector<uint32_t> Card;
    for (const TLine& Line : LinesOf(Game->Cards[0])) {
        Card.push_back(Line.Kind.Code());
    }
    std::vector<std::vector<bool>> Meet(Card.size(), std::vector<bool>(Card.size()));
    for (const TDealClass& Class : DealClasses(1)) {
        std::vector<size_t> Offered;
        for (uint32_t m = 0; m < 32; ++m) {
            const TKind Kind = HoldKind(HeldCards(Class.Deal, m), Game->Context);
            std::vector<TKind> Kinds = WiderKinds(Kind);
            Kinds.push_back(Kind);
            for (const TKind& Each : Kinds) {
                const auto Line = std::find(Card.begin(), Card.end(), Each.Code());
                if (Line != Card.end()) {
                    Offered.push_back(static_cast<size_t>(Line - Card.begin()));
                }
            }
        }
        for (const size_t i : Offered) {
            for (const size_t j : Offered) {
                Meet[i][j] = true;
            }
        }
    }
    const auto& Lines = Game->Cards[0].Lines;
    int Free = 0;
    for (size_t i = 0; i + 1 < Lines.size(); ++i) {
        if (!Meet[i][i + 1]) {
            ++Free;
            QVERIFY2(Lines[i].Returned * Lines[i + 1].Deals >=
                         Lines[i + 1].Returned * Lines[i].Deals,
                     qPrintable(QString::number(i + 1)));
        }
    }
    QVERIFY(Free > 0);
}

void TestStrategy::cardCommand() {
    // The usual 9/6 table's 15 lines, which the tests of hand --card after this one use too.
    const TRun Run = RunOdds({"strategy", "--rules", "standard", "--lines", "15"});
    QCOMPARE(Run.Status, 0);
    const QStringList Rows = Run.Out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(Rows[0].startsWith("Strategy card (one pack, standard rules)"));
    // The optimal return is the game's own, to the last digit.
    const TRun Whole = RunOdds({"game", "--rules", "standard"});
    const QString Fraction = Whole.Out.section("Return: ", 1).section(" = ", 1, 1);
    QCOMPARE(Rows.last(), "optimal  " + Whole.Out.section(" = ", -1).trimmed() + " " + Fraction);
    const QRegularExpression Last(R"(^card     (\d\.\d{10}) (\d+)/(\d+)$)");
    const auto Match = Last.match(Rows[Rows.size() - 2]);
    QVERIFY2(Match.hasMatch(), qPrintable(Rows[Rows.size() - 2]));
    QVERIFY(Gcd(TBigUInt(Match.captured(2).toULongLong()),
                TBigUInt(Match.captured(3).toULongLong())) == TBigUInt(1));
    QVERIFY(std::abs(Match.captured(1).toDouble() -
                     Match.captured(2).toDouble() / Match.captured(3).toDouble()) < 6e-11);
    // Above the usual 15-line card, counted the same exact way: 0.9945923860.
    QVERIFY2(Match.captured(1).toDouble() >= 0.9946, qPrintable(Match.captured(1)));
    // Numbered lines, at most fifteen and the last, to discard everything.
    const QRegularExpression Line(R"(^(\d+) +(\S.*\S) +(\d+\.\d{6}) +(\d+\.\d{4})%$)");
    int Count = 0;
    for (const QString& Row : Rows) {
        const auto Numbered = Line.match(Row);
        if (Numbered.hasMatch()) {
            QCOMPARE(Numbered.captured(1).toInt(), ++Count);
        }
    }
    QVERIFY(Count >= 14 && Count <= 16);
    QVERIFY(Rows[Rows.size() - 3].contains("discard everything"));
    // Kept for hand --card.
    QCOMPARE(QDir(CardsKept()).entryList({"card-*-1-standard-*-15"}, QDir::Files).size(),
             qsizetype(1));
    // Standard error is no terminal here: no progress bar.
    QVERIFY2(Run.Err.isEmpty(), qPrintable(Run.Err));
}

// Each row is a hand command with the line the card should pick, the cards that line keeps, and
// whether this is also the best hold for that hand.
void TestStrategy::cardForAHand_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("words"); // of the line the card picks
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("best");
    // A high pair is what the best hold keeps too.
    QTest::newRow("the best hold") << QStringList{"hand", "J0 J1 42 93 K3"} << "high pair"
                                   << "J0 J1" << true;
    // The card keeps the king where 2-3-4 of one suit do better: it has no exceptions for the
    // other cards.
    QTest::newRow("the card's order costs")
        << QStringList{"hand", "K1 40 20 71 30"} << "a high card alone"
        << "K1" << false;
    // With three cards left before the reshuffle the inside straight draws mostly from the
    // whole pack, its own cards back in it; the card stays the fresh deck's.
    QTest::newRow("the reshuffle")
        << QStringList{"hand", "A0 Q1 J2 T3 52", "--left", "3", "--before", "1"}
        << "4 to an inside straight, 3 high cards"
        << "A0 Q1 J2 T3" << false;
    // With most of its suit seen, the flush draw is worth less than the pair of twos.
    QTest::newRow("other hands seen")
        << QStringList{"hand", "20 50 80 K0 21", "--seen", "30 40 60 70 90 T0 J0 Q0"}
        << "4 to a flush"
        << "20 50 80 K0" << false;
}

void TestStrategy::cardForAHand() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, words);
    QFETCH(QString, held);
    QFETCH(bool, best);
    const TRun Run = RunOdds(arguments + QStringList{"--card"});
    QCOMPARE(Run.Status, 0);
    const TRun Plain = RunOdds(arguments);
    // One line more than without --card.
    QVERIFY(Run.Out.startsWith(Plain.Out));
    const QString Card = Run.Out.mid(Plain.Out.size()).chopped(1);
    QVERIFY(Run.Out.endsWith('\n') && !Card.contains('\n'));
    const QRegularExpression Pattern(
        R"(^card  line (\d+), (.+): (.+)  (\d+\.\d{6})  \((?:(best)|(\d+\.\d{6}) less)\)$)");
    const auto Match = Pattern.match(Card);
    QVERIFY2(Match.hasMatch(), qPrintable(Card));
    QCOMPARE(Match.captured(2), words);
    QCOMPARE(Match.captured(3), held);
    QCOMPARE(!Match.captured(5).isEmpty(), best);
    // The line is the one of that number on the card the program makes: the card built in is
    // that card.
    const std::vector<TLine> Lines = LinesOf(Game->Cards[0]);
    const auto Number = Match.captured(1).toULongLong();
    QVERIFY(Number >= 1 && Number <= Lines.size());
    QCOMPARE(LineWords(Lines[Number - 1], CardTie(Lines), Game->Context), words.toStdString());
    // The hold's return is the hand's own for those cards, and what it lacks of the best is
    // worked out from the exact fractions.
    const QRegularExpression HoldRow("\n(\\S.*?) +(\\d+\\.\\d{6})  (\\S+)(?=\n)");
    std::optional<std::pair<TBigUInt, TBigUInt>> First;
    std::optional<std::pair<TBigUInt, TBigUInt>> Kept;
    for (auto It = HoldRow.globalMatch(Plain.Out); It.hasNext();) {
        const auto Row = It.next();
        const auto Value = FractionOf(Row.captured(3));
        First = First ? First : Value;
        if (Row.captured(1) == Match.captured(3)) {
            QCOMPARE(Row.captured(2), Match.captured(4));
            Kept = Value;
        }
    }
    QVERIFY(First && Kept);
    const TBigUInt High = First->first * Kept->second;
    const TBigUInt Low = Kept->first * First->second;
    QVERIFY(High >= Low);
    QCOMPARE(High == Low, best);
    if (!best) {
        const double Less = Match.captured(6).toDouble();
        const double Exact = std::stod(TBigUInt::DivMod((High - Low) * TBigUInt(100000000),
                                                        First->second * Kept->second)
                                           .first.ToString()) /
                             1e8;
        QVERIFY2(std::abs(Less - Exact) <= 5.1e-7, qPrintable(Card));
    }
}

// The cards a hold keeps, in the order of the cards, whatever order they were given in.
QStringList HeldSorted(const QString& Held) {
    QStringList Cards = Held.split(' ');
    std::sort(Cards.begin(), Cards.end(), [](const QString& A, const QString& B) {
        return CardType(*ParseCard(A.toStdString())) < CardType(*ParseCard(B.toStdString()));
    });
    return Cards;
}

void TestStrategy::holdInAnyOrder_data() {
    QTest::addColumn<QString>("deal");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("held");
    // Of the three pairs of unsuited high cards, the lowest: K J, not A K or A J.
    QTest::newRow("2 unsuited high cards") << "A1 K2 J3 50 70" << QStringList() << "J3 K2";
    // Of the two suited pairs, K Q: their highest card is below the ace (the 15-line card of
    // the usual 9/6 table).
    QTest::newRow("2 suited high cards")
        << "K0 A1 J1 Q0 52" << QStringList{"--rules", "standard", "--lines", "15"} << "Q0 K0";
    // Either ace of suit 0 is the same card.
    QTest::newRow("two identical high cards")
        << "A0 50 A0 K1 72" << QStringList{"--packs", "2"} << "A0 A0";
}

void TestStrategy::holdInAnyOrder() {
    QFETCH(QString, deal);
    QFETCH(QStringList, options);
    QFETCH(QString, held);
    QStringList Cards = deal.split(' ');
    std::mt19937 Random(43);
    for (int Order = 0; Order < 4; ++Order) {
        const TRun Run = RunOdds(QStringList{"hand", Cards.join(' '), "--card"} + options);
        QCOMPARE(Run.Status, 0);
        const auto Match = CardLine.match(Run.Out);
        QVERIFY2(Match.hasMatch(), qPrintable(Run.Out));
        QCOMPARE(HeldSorted(Match.captured(3)), held.split(' '));
        std::shuffle(Cards.begin(), Cards.end(), Random);
    }
}

void TestStrategy::shortCardKeepsMadeHands_data() {
    QTest::addColumn<QString>("deal");
    QTest::addColumn<QString>("held");
    // The king-high straight flush offers 4 to a royal flush, above which the 15 lines of the
    // usual 9/6 table have no straight flush of their own.
    QTest::newRow("straight flush") << "90 T0 J0 Q0 K0" << "90 T0 J0 Q0 K0";
    QTest::newRow("royal flush") << "T2 J2 Q2 K2 A2" << "T2 J2 Q2 K2 A2";
    QTest::newRow("four of a kind") << "70 K0 71 72 73" << "70 71 72 73";
}

void TestStrategy::shortCardKeepsMadeHands() {
    QFETCH(QString, deal);
    QFETCH(QString, held);
    const TRun Run = RunOdds({"hand", deal, "--card", "--rules", "standard", "--lines", "15"});
    QCOMPARE(Run.Status, 0);
    const auto Match = CardLine.match(Run.Out);
    QVERIFY2(Match.hasMatch(), qPrintable(Run.Out));
    QVERIFY2(!Match.captured(5).isEmpty(), qPrintable(Run.Out));
    // Four of a kind is the same kept with its fifth card or without.
    QVERIFY2(Match.captured(3).startsWith(held), qPrintable(Run.Out));
}

void TestStrategy::damagedCardMadeAgain() {
    // A kept card, a byte of it changed: the next run refuses it, makes it again and keeps it
    // anew. With a table that pays nothing the card is soon made: discard everything.
    TCardSettings Settings;
    Settings.Pays = {};
    QVERIFY(KeepCard(Settings, {{TKind{}, TTie::Lowest}}, CardsKept().toStdString()).empty());
    const QStringList Arguments{"hand", "90 T0 J0 Q0 K0", "--card", "--pays", "0,0,0,0,0,0,0,0,0"};
    const QString Line = "card  line 1, discard everything: (none)  0.000000  (best)\n";
    const QStringList Kept =
        QDir(CardsKept()).entryList({"card-*-0,0,0,0,0,0,0,0,0-all"}, QDir::Files);
    QCOMPARE(Kept.size(), qsizetype(1));
    QFile File(CardsKept() + "/" + Kept[0]);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Good = File.readAll();
    File.close();
    QByteArray Damaged = Good;
    const qsizetype At = Damaged.indexOf("\nline ") + 8;
    Damaged[At] = Damaged[At] == '0' ? '1' : '0';
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Damaged);
    File.close();
    const TRun Run = RunOdds(Arguments);
    QCOMPARE(Run.Status, 0);
    QVERIFY2(Run.Out.endsWith(Line), qPrintable(Run.Out));
    QVERIFY2(Run.Err.contains("/" + Kept[0] + " is refused (damaged); made again"),
             qPrintable(Run.Err));
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll(), Good);
    File.close();
    const TRun Again = RunOdds(Arguments);
    QCOMPARE(Again.Out, Run.Out);
    QVERIFY2(Again.Err.isEmpty(), qPrintable(Again.Err));
}

void TestStrategy::keptCardsRead_data() {
    QTest::addColumn<QString>("file"); // what the kept card's place holds
    QTest::addColumn<bool>("made");    // whether the card is made again
    QTest::addColumn<QString>("problem");
    QTest::newRow("none") << "missing" << true << "";
    QTest::newRow("kept") << "intact" << false << "";
    QTest::newRow("built in") << "built in" << false << "";
    QTest::newRow("a byte changed") << "changed" << true << "is refused (damaged)";
    QTest::newRow("cut short") << "cut" << true << "is refused (damaged)";
    QTest::newRow("for other settings") << "other" << true << "is refused (damaged)";
    // Its check sum is right, but no hold is of that kind.
    QTest::newRow("a kind that is none") << "no kind" << true << "is refused (damaged)";
    QTest::newRow("too large") << "large" << true << "is refused (too large)";
    QTest::newRow("a link") << "link" << true << "is refused (Too many levels of symbolic links)";
    // Never read, so never waited on.
    QTest::newRow("a pipe") << "pipe" << true << "is refused (not a regular file)";
    QTest::newRow("a folder") << "folder" << true << "cannot keep the card in ";
}

void TestStrategy::keptCardsRead() {
    QFETCH(QString, file);
    QFETCH(bool, made);
    QFETCH(QString, problem);
    QTemporaryDir Home;
    const std::string Folder = Home.path().toStdString() + "/cards";
    const TCardSettings Settings{1, TRules::Standard, GamePays(), 7};
    TKind Single = HoldKind(TypesOf("Q2"), Game->Context);
    const std::vector<TLine> Card{{Single, TTie::Highest}, {TKind{}, TTie::Lowest}};
    const std::string Text = CardText(Settings, Card);
    std::string Name;
    {
        // The name the card is kept under: made once, in a folder of its own.
        const std::string Probe = Home.path().toStdString() + "/probe";
        QVERIFY(KeepCard(Settings, Card, Probe).empty());
        const QStringList Names = QDir(QString::fromStdString(Probe)).entryList(QDir::Files);
        QCOMPARE(Names.size(), qsizetype(1));
        Name = Names[0].toStdString();
    }
    QVERIFY(QDir().mkpath(QString::fromStdString(Folder)));
    const QString Path = QString::fromStdString(Folder + "/" + Name);
    const auto Write = [&](const std::string& Content) {
        QFile Out(Path);
        QVERIFY(Out.open(QIODevice::WriteOnly));
        Out.write(Content.data(), static_cast<qint64>(Content.size()));
    };
    TCardSettings Other = Settings;
    Other.Lines = 8;
    TKind None = Single;
    None.Count = 3; // a single card of three
    std::vector<TBuiltinCard> Builtin;
    const std::string Key = CardKey(Settings);
    if (file == "intact") {
        Write(Text);
    } else if (file == "built in") {
        Builtin.push_back({Key, Text});
    } else if (file == "changed") {
        std::string Changed = Text;
        Changed[Changed.find("highest")] = 'H';
        Write(Changed);
    } else if (file == "cut") {
        Write(Text.substr(0, Text.size() - 10));
    } else if (file == "other") {
        Write(CardText(Other, Card));
    } else if (file == "no kind") {
        Write(CardText(Settings, {{None, TTie::Lowest}, {TKind{}, TTie::Lowest}}));
    } else if (file == "large") {
        Write(Text + std::string(70000, '\n'));
    } else if (file == "link") {
        Write(Text);
        QVERIFY(QFile::rename(Path, Path + ".real"));
        QVERIFY(QFile::link(Path + ".real", Path));
    } else if (file == "pipe") {
        QCOMPARE(::mkfifo(Path.toLocal8Bit().constData(), 0600), 0);
    } else if (file == "folder") {
        QVERIFY(QDir().mkpath(Path));
    }
    int Made = 0;
    const TFoundCard Found = FindCard(Settings, Builtin, Folder, [&] {
        ++Made;
        return Card;
    });
    QVERIFY(Found.Lines == Card);
    QCOMPARE(Made, made ? 1 : 0);
    QVERIFY2(QString::fromStdString(Found.Problem).contains(problem), Found.Problem.c_str());
    QCOMPARE(Found.Problem.empty(), problem.isEmpty());
    if (file == "built in") {
        QVERIFY(!QFile::exists(Path));
    } else if (file != "folder") {
        // Kept whole, as a file of its own, and read the next time.
        const QFileInfo Info(Path);
        QVERIFY(Info.isFile() && !Info.isSymLink());
        QFile In(Path);
        QVERIFY(In.open(QIODevice::ReadOnly));
        QCOMPARE(In.readAll().toStdString(), Text);
        QCOMPARE(Found.Kept, Path.toStdString());
        QCOMPARE(QDir(QString::fromStdString(Folder)).entryList(QDir::Files | QDir::Hidden).size(),
                 qsizetype(file == "link" ? 2 : 1));
    }
}

// The bar is drawn on a terminal, and Ctrl-C there leaves no half line behind.
void TestStrategy::progressOnTerminalOnly() {
    int Terminal = -1;
    const pid_t Child = ::forkpty(&Terminal, nullptr, nullptr, nullptr);
    QVERIFY(Child >= 0);
    if (Child == 0) {
        const int Null = ::open("/dev/null", O_WRONLY);
        ::dup2(Null, STDOUT_FILENO);
        ::execl(VANTREL_ODDS_BINARY, VANTREL_ODDS_BINARY, "strategy", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QByteArray Seen;
    bool Interrupted = false;
    QElapsedTimer Clock;
    Clock.start();
    for (char Buffer[256];;) {
        if (!Interrupted && Seen.contains("%")) {
            QCOMPARE(::kill(Child, SIGINT), 0);
            Interrupted = true;
        }
        pollfd Wait{Terminal, POLLIN, 0};
        if (::poll(&Wait, 1, 1000) < 0 || Clock.elapsed() > 300000) {
            break;
        }
        const ssize_t Read = Wait.revents != 0 ? ::read(Terminal, Buffer, sizeof Buffer) : 0;
        if (Wait.revents != 0 && Read <= 0) {
            break; // the child has gone
        }
        Seen.append(Buffer, Read);
    }
    ::close(Terminal);
    int Status = 0;
    QCOMPARE(::waitpid(Child, &Status, 0), Child);
    QVERIFY(Interrupted);
    QVERIFY2(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGINT,
             qPrintable(QString::number(Status)));
    QVERIFY2(Seen.startsWith("\r[") && Seen.endsWith("\n") && !Seen.contains("100%"),
             Seen.right(100).constData());
}

void TestStrategy::badOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString Hand = "J0 J1 42 93 K3";
    QTest::newRow("no lines") << QStringList{"strategy", "--lines", "0"}
                              << "bad value '0' for --lines";
    QTest::newRow("lines, not a number")
        << QStringList{"strategy", "--lines=many"} << "bad value 'many' for --lines";
    QTest::newRow("lines, too many")
        << QStringList{"strategy", "--lines", "1025"} << "bad value '1025' for --lines";
    QTest::newRow("lines without a value")
        << QStringList{"strategy", "--lines"} << "--lines needs a value";
    QTest::newRow("lines outside strategy")
        << QStringList{"game", "--lines", "5"}
        << "--lines is for the strategy command and hand --card";
    QTest::newRow("lines for a hand without the card")
        << QStringList{"hand", Hand, "--lines", "5"}
        << "--lines is for the strategy command and hand --card";
    QTest::newRow("card outside hand")
        << QStringList{"strategy", "--card"} << "--card is for the hand command";
    QTest::newRow("card with a value")
        << QStringList{"hand", Hand, "--card=yes"} << "--card takes no value";
    QTest::newRow("a word for strategy")
        << QStringList{"strategy", Hand} << "unexpected argument 'J0 J1 42 93 K3'";
    QTest::newRow("seen for strategy")
        << QStringList{"strategy", "--seen", "A0"} << "--seen is for the hand and table commands";
    QTest::newRow("bad pays for strategy")
        << QStringList{"strategy", "--pays", "1,2"} << "--pays takes nine numbers";
    QTest::newRow("threads for a hand without the card")
        << QStringList{"hand", Hand, "--threads", "2"}
        << "--threads is for the game, strategy and rounds commands, and hand --card";
}

void TestStrategy::badOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const TRun Run = RunOdds(arguments);
    // Status 2 marks a refused command line. Standard output must stay empty, so that a caller
    // reading it never takes an error for a result.
    QCOMPARE(Run.Status, 2);
    QVERIFY2(Run.Err.contains(message), qPrintable(Run.Err));
    QVERIFY(Run.Out.isEmpty());
}

// No application object is created: the library calls need none, and QProcess can wait for a
// program to finish without an event loop.
QTEST_APPLESS_MAIN(TestStrategy)
#include "test_strategy.moc"
