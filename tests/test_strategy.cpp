#include "odds/analysis.h"
#include "odds/strategy.h"
#include "tests/cardfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

std::vector<int32_t> TypesOf(const QString& Text) {
    std::vector<int32_t> Types;
    for (const TCard& Card : Cards(Text)) {
        Types.push_back(CardType(Card));
    }
    return Types;
}

TPayTable PaysOf(const QString& Text) {
    const QStringList Fields = Text.split(',');
    TPayTable Pays{};
    for (int i = 0; i < Fields.size(); ++i) {
        Pays[static_cast<size_t>(CategoryCount - 1 - i)] = Fields[i].toLongLong();
    }
    return Pays;
}

struct TRun {
    int Status = -1;
    QString Out;
    QString Err;
};

// Making the card takes a while in a sanitized build.
TRun RunOdds(const QStringList& Arguments) {
    QProcess Process;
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
    const QStringList Parts = Text.split('/');
    return {TBigUInt(Parts[0].toULongLong()),
            TBigUInt(Parts.size() > 1 ? Parts[1].toULongLong() : 1ull)};
}

// The one-pack table and the data of its cards, made once for the tests that play them.
struct TGame {
    TKindContext Context = KindContext(TRules::Game, GamePays());
    TGameOdds Odds{1, TRules::Game, 4, GamePays()};
    TStrategyData Data{Odds, 1, GamePays(), Context, 4};
};

} // namespace

class TestStrategy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void words_data();
    void words();
    void smallCardMatchesEveryDeal();
    void moreLinesNeverReturnLess();
    void cardCommand();
    void cardForAHand_data();
    void cardForAHand();
    void badOptions_data();
    void badOptions();

private:
    std::unique_ptr<TGame> Game;
    QString CardText; // the output of strategy, made once
};

void TestStrategy::initTestCase() {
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
    QTest::newRow("three to a royal flush, the ten") << "Q1 J1 T1" << Game << ""
                                                     << "3 to a royal flush, 2 high cards"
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
    QTest::newRow("five of one value") << "A0 A0 A1 A2 A3" << Game << ""
                                       << "five of one value"
                                       << "";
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
}

void TestStrategy::smallCardMatchesEveryDeal() {
    // A card of a few lines, each with this test's own way to tell whether a hold is of it.
    const TKindContext& Context = Game->Context;
    const auto Kind = [&](const QString& Held) { return HoldKind(TypesOf(Held), Context); };
    struct THeld {
        size_t size() const { return Count; }
        std::array<int32_t, 5> Types{};
        size_t Count = 0;
    };
    const auto Ranks = [](const THeld& Held) {
        // The cards not held sort last.
        std::array<int32_t, 5> Ranks{99, 99, 99, 99, 99};
        for (size_t i = 0; i < Held.Count; ++i) {
            Ranks[i] = Held.Types[i] / 4;
        }
        std::sort(Ranks.begin(), Ranks.end());
        return Ranks;
    };
    const auto OneSuit = [](const THeld& Held) {
        for (size_t i = 1; i < Held.Count; ++i) {
            if (Held.Types[i] % 4 != Held.Types[0] % 4) {
                return false;
            }
        }
        return true;
    };
    using TMatch = std::function<bool(const THeld&)>;
    const std::vector<std::pair<TKind, TMatch>> Lines{
        {WiderKinds(Kind("50 51 52")).back(),
         [&](const auto& Held) {
             const auto R = Ranks(Held);
             return (Held.size() == 3 && R[0] == R[2]) ||
                    (Held.size() == 4 && R[0] == R[1] && R[2] == R[3] && R[1] != R[2]);
         }},
        {Kind("J0 J1"),
         [&](const auto& Held) {
             const auto R = Ranks(Held);
             return Held.size() == 2 && R[0] == R[1] && R[0] >= 9;
         }},
        // Four of a suit that no straight flush can take in: the game's rules have no ace-low
        // straight flush.
        {WiderKinds(Kind("A3 93 53 23")).back(),
         [&](const auto& Held) {
             const auto R = Ranks(Held);
             return Held.size() == 4 && OneSuit(Held) && R[3] - R[0] > 4;
         }},
        {Kind("T0 T1"),
         [&](const auto& Held) {
             const auto R = Ranks(Held);
             return Held.size() == 2 && R[0] == R[1] && R[0] < 9;
         }},
        {WiderKinds(Kind("Q2")).back(),
         [&](const auto& Held) { return Held.size() == 1 && Held.Types[0] / 4 >= 9; }},
        {Kind(""), [](const auto& Held) { return Held.size() == 0; }},
    };
    std::vector<TKind> Card;
    for (const auto& Line : Lines) {
        Card.push_back(Line.first);
    }
    QCOMPARE(QString::fromStdString(KindWords(Card[2], Context)), QString("4 to a flush"));

    // Every deal in the order of its cards, each played by the first line one of its holds
    // matches, the lowest mask of those.
    const int32_t Left = CardsLeft(1);
    int64_t Scale = 1;
    for (int32_t Drawn = 0; Drawn <= 5; ++Drawn) {
        Scale = std::lcm(Scale, Choose(Left, Drawn));
    }
    std::vector<TUInt128> Returned(Lines.size());
    std::vector<TUInt128> Deals(Lines.size());
    TDeal Deal{};
    for (Deal[0] = 0; Deal[0] < 52; ++Deal[0]) {
        for (Deal[1] = Deal[0] + 1; Deal[1] < 52; ++Deal[1]) {
            for (Deal[2] = Deal[1] + 1; Deal[2] < 52; ++Deal[2]) {
                for (Deal[3] = Deal[2] + 1; Deal[3] < 52; ++Deal[3]) {
                    for (Deal[4] = Deal[3] + 1; Deal[4] < 52; ++Deal[4]) {
                        std::array<THeld, 32> Holds{};
                        for (uint32_t m = 0; m < 32; ++m) {
                            for (size_t i = 0; i < 5; ++i) {
                                if ((m >> i) & 1) {
                                    Holds[m].Types[Holds[m].Count++] = Deal[i];
                                }
                            }
                        }
                        size_t Line = 0;
                        uint32_t Mask = 32;
                        for (; Line < Lines.size() && Mask == 32; ++Line) {
                            for (uint32_t m = 0; m < 32 && Mask == 32; ++m) {
                                Mask = Lines[Line].second(Holds[m]) ? m : 32;
                            }
                        }
                        --Line;
                        const THold Hold =
                            HoldsFromSubsets(Game->Odds.SubsetCounts(Deal), Left, GamePays())[Mask];
                        Returned[Line] += static_cast<uint64_t>(Hold.PaySum * (Scale / Hold.Draws));
                        ++Deals[Line];
                    }
                }
            }
        }
    }
    const TStrategyCard Played = Game->Data.Play(Card);
    QCOMPARE(Played.Lines.size(), Lines.size());
    TUInt128 All = 0;
    for (size_t i = 0; i < Lines.size(); ++i) {
        QVERIFY(Deals[i] > 0);
        QVERIFY2(Played.Lines[i].Deals == Deals[i], qPrintable(QString::number(i)));
        QVERIFY2(Played.Lines[i].Returned == Returned[i], qPrintable(QString::number(i)));
        All += Returned[i];
    }
    QCOMPARE(Played.Scale, Scale);
    QVERIFY(Played.Returned == All);
    QVERIFY(Played.Deals == TUInt128(2598960));
    QVERIFY(Played.Returned < Played.Optimal);
}

void TestStrategy::moreLinesNeverReturnLess() {
    const auto Return = [](const TStrategyCard& Card) {
        return static_cast<double>(Card.Returned) /
               (static_cast<double>(Card.Deals) * static_cast<double>(Card.Scale));
    };
    const TStrategyCard Full = Game->Data.Make(std::nullopt, {});
    TUInt128 Before = 0;
    for (const int32_t Lines : {1, 4, 10, 16, 25}) {
        const TStrategyCard Card = Game->Data.Make(Lines, {});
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
        std::vector<TKind> Kinds;
        for (const TCardLine& Line : Card.Lines) {
            Kinds.push_back(Line.Kind);
        }
        QVERIFY(Game->Data.Play(Kinds).Returned == Card.Returned);
    }
    // No line but the last is to throw every card away: what drawing five returns, over every
    // deal.
    const TStrategyCard One = Game->Data.Make(0, {});
    QCOMPARE(One.Lines.size(), size_t(1));
    TUInt128 Drawn = 0;
    for (const TDealClass& Class : DealClasses(1)) {
        const THold Hold =
            HoldsFromSubsets(Game->Odds.SubsetCounts(Class.Deal), CardsLeft(1), GamePays())[0];
        Drawn += static_cast<uint64_t>(Class.Weight * Hold.PaySum * (One.Scale / Hold.Draws));
    }
    QVERIFY(One.Returned == Drawn);
    // The whole card comes close to the best play.
    QVERIFY(Return(Full) > 0.99480);
    QVERIFY(Full.Returned < Full.Optimal);
}

void TestStrategy::cardCommand() {
    const TRun Run = RunOdds({"strategy", "--lines", "12"});
    QCOMPARE(Run.Status, 0);
    const QStringList Rows = Run.Out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(Rows[0].startsWith("Strategy card (one pack, game rules)"));
    // The optimal return is the game's own, to the last digit.
    const TRun Whole = RunOdds({"game"});
    const QString Fraction = Whole.Out.section("Return: ", 1).section(" = ", 1, 1);
    QCOMPARE(Rows.last(), "optimal  " + Whole.Out.section(" = ", -1).trimmed() + " " + Fraction);
    const QRegularExpression Last(R"(^card     (\d\.\d{10}) (\d+)/(\d+)$)");
    const auto Match = Last.match(Rows[Rows.size() - 2]);
    QVERIFY2(Match.hasMatch(), qPrintable(Rows[Rows.size() - 2]));
    QVERIFY(Gcd(TBigUInt(Match.captured(2).toULongLong()),
                TBigUInt(Match.captured(3).toULongLong())) == TBigUInt(1));
    QVERIFY(std::abs(Match.captured(1).toDouble() -
                     Match.captured(2).toDouble() / Match.captured(3).toDouble()) < 6e-11);
    // Numbered lines, at most twelve and the last, to discard everything.
    const QRegularExpression Line(R"(^(\d+) +(\S.*\S) +(\d+\.\d{6}) +(\d+\.\d{4})%$)");
    int Count = 0;
    for (const QString& Row : Rows) {
        const auto Numbered = Line.match(Row);
        if (Numbered.hasMatch()) {
            QCOMPARE(Numbered.captured(1).toInt(), ++Count);
        }
    }
    QVERIFY(Count >= 11 && Count <= 13);
    QVERIFY(Rows[Rows.size() - 3].contains("discard everything"));
    QVERIFY(Run.Err.isEmpty() || Run.Err.endsWith("100%\n"));
}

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
    // The line is the one of that number on the card.
    if (CardText.isEmpty()) {
        CardText = RunOdds({"strategy"}).Out;
    }
    const QRegularExpression Numbered("\n" + Match.captured(1) + R"( +(\S.*\S) +\d+\.\d{6} )");
    QCOMPARE(Numbered.match(CardText).captured(1), words);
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
    QCOMPARE(Run.Status, 2);
    QVERIFY2(Run.Err.contains(message), qPrintable(Run.Err));
    QVERIFY(Run.Out.isEmpty());
}

QTEST_APPLESS_MAIN(TestStrategy)
#include "test_strategy.moc"
