#include "analysis.h"
#include "evaluation.h"
#include "lookup.h"
#include "notation.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <bit>
#include <random>
#include <unistd.h>

namespace {

int32_t Evaluated(const TFiveCards& Hand) {
    TFiveCards EvalCards{};
    return CategoryOf(EvaluateHand(Hand, EvalCards));
}

// Card types of the text, which must be cards; a bad row stops the whole run.
std::vector<int32_t> TypesOf(const QString& Text) {
    const auto Cards = ParseCards(Text.toStdString());
    if (!Cards) {
        qFatal("not cards: '%s'", qPrintable(Text));
    }
    std::vector<int32_t> Types;
    for (const TCard& Card : *Cards) {
        Types.push_back(CardType(Card));
    }
    return Types;
}

TDeal DealOf(const QString& Text) {
    const auto Types = TypesOf(Text);
    if (Types.size() != 5) {
        qFatal("not five cards: '%s'", qPrintable(Text));
    }
    TDeal Deal{};
    std::copy(Types.begin(), Types.end(), Deal.begin());
    return Deal;
}

uint32_t MaskOf(const TDeal& Deal, const QString& Held) {
    uint32_t Mask = 0;
    for (const int32_t Type : TypesOf(Held)) {
        size_t i = 0;
        while (i < 5 && (Deal[i] != Type || (Mask & (1u << i)) != 0)) {
            ++i;
        }
        if (i == 5) {
            qFatal("'%s' is not held in the deal", qPrintable(Held));
        }
        Mask |= 1u << i;
    }
    return Mask;
}

std::string TypesText(const TDeal& Deal, uint32_t Mask) {
    std::string Text;
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            Text += (Text.empty() ? "" : " ") + CardText(TypeCard(Deal[i]));
        }
    }
    return Text;
}

// The cards a hold keeps, whichever copy.
std::vector<int32_t> HoldKeyOf(const TDeal& Deal, uint32_t Mask) {
    std::vector<int32_t> Key;
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            Key.push_back(Deal[i]);
        }
    }
    std::sort(Key.begin(), Key.end());
    return Key;
}

// The pool of a deal with the seen cards taken out.
TPool PoolWithout(int32_t Packs, const std::vector<int32_t>& Seen) {
    TPool Pool = FullPool(Packs);
    for (const int32_t Type : Seen) {
        --Pool[static_cast<size_t>(Type)];
    }
    return Pool;
}

const THold& HoldWithMask(const std::array<THold, 32>& Holds, uint32_t Mask) {
    return *std::find_if(Holds.begin(), Holds.end(),
                         [Mask](const THold& Hold) { return Hold.Mask == Mask; });
}

// Every deal of the packs counted by the game's own evaluation of the deal dealt.
TCounts CensusOfClasses(int32_t Packs, const TCategoryLookup& Lookup, int64_t& Weights) {
    TCounts Counts{};
    Weights = 0;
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

// Sum of pays over every draw for one hold, straight from EvaluateHand: the draw comes from
// the packs without the deal and the seen cards.
int64_t BruteForcePaySum(const TDeal& Deal, uint32_t Mask, int32_t Packs,
                         const std::vector<int32_t>& Seen, TRules Rules) {
    std::vector<TCard> Rest;
    for (int32_t Type = 0; Type < 52; ++Type) {
        const auto Gone =
            std::count(Deal.begin(), Deal.end(), Type) + std::count(Seen.begin(), Seen.end(), Type);
        for (int64_t Copy = Gone; Copy < Packs; ++Copy) {
            Rest.push_back(TypeCard(Type));
        }
    }
    TFiveCards Hand{};
    size_t Held = 0;
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            Hand[Held++] = TypeCard(Deal[i]);
        }
    }
    int64_t Sum = 0;
    std::vector<size_t> Pick(5 - Held);
    const auto Draw = [&](auto& Self, size_t Position, size_t From) -> void {
        if (Position == Pick.size()) {
            int32_t Category = Evaluated(Hand);
            std::array<int32_t, 5> Ranks{};
            bool OneSuit = true;
            for (size_t i = 0; i < 5; ++i) {
                Ranks[i] = Hand[i].Value;
                OneSuit = OneSuit && Hand[i].Suit == Hand[0].Suit;
            }
            std::sort(Ranks.begin(), Ranks.end());
            if (Rules == TRules::Standard && OneSuit && Ranks == std::array{2, 3, 4, 5, 14}) {
                Category = CategoryOf("Straight Flush");
            }
            Sum += CategoryPay(Category);
            return;
        }
        for (size_t i = From; i < Rest.size(); ++i) {
            Hand[Held + Position] = Rest[i];
            Self(Self, Position + 1, i + 1);
        }
    };
    Draw(Draw, 0, 0);
    return Sum;
}

struct TRun {
    int Status = -1; // -1: did not finish or did not exit normally
    QString Out;
    QString Err;
};

TRun Finish(QProcess& Process) {
    TRun Run;
    if (Process.waitForFinished(20000) && Process.exitStatus() == QProcess::NormalExit) {
        Run.Status = Process.exitCode();
    }
    Run.Out = QString::fromUtf8(Process.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Process.readAllStandardError());
    return Run;
}

TRun RunOdds(const QStringList& Arguments) {
    QProcess Process;
    Process.start(QStringLiteral(VANTREL_ODDS_BINARY), Arguments);
    return Finish(Process);
}

} // namespace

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
    void commandLine_data();
    void commandLine();
    void eachHoldListedOnce();
    void version();
    void writeErrors_data();
    void writeErrors();
    void threadCountsAgree();
};

void TestOdds::lookupMatchesEvaluateHand() {
    const TCategoryLookup Game(TRules::Game);
    const TCategoryLookup Standard(TRules::Standard);
    // Every one-pack hand, and every two-pack hand that holds a card twice; slots rotated so
    // the lookup never sees only sorted hands.
    int64_t OnePack = 0;
    int64_t WithTwin = 0;
    int64_t Wheels = 0;
    int64_t Mismatches = 0;
    TDeal Deal{};
    const auto Fill = [&](auto& Self, size_t Position, int32_t From) -> void {
        if (Position == 5) {
            TFiveCards Hand{};
            for (size_t i = 0; i < 5; ++i) {
                Hand[(i + static_cast<size_t>(OnePack + WithTwin)) % 5] = TypeCard(Deal[i]);
            }
            bool Twin = false;
            for (size_t i = 1; i < 5; ++i) {
                Twin = Twin || Deal[i] == Deal[i - 1];
            }
            ++(Twin ? WithTwin : OnePack);
            const int32_t Expected = Evaluated(Hand);
            const bool SuitedWheel = Deal[0] / 4 == 0 && Deal[1] / 4 == 1 && Deal[2] / 4 == 2 &&
                                     Deal[3] / 4 == 3 && Deal[4] / 4 == 12 &&
                                     Expected == CategoryOf("Flush");
            Wheels += SuitedWheel ? 1 : 0;
            Mismatches += Game.Category(Hand) != Expected ? 1 : 0;
            Mismatches +=
                Standard.Category(Hand) != (SuitedWheel ? CategoryOf("Straight Flush") : Expected);
            return;
        }
        for (int32_t t = From; t < 52; ++t) {
            Deal[Position] = t;
            const bool Third = Position >= 2 && Deal[Position - 1] == t && Deal[Position - 2] == t;
            if (!Third) {
                Self(Self, Position + 1, t);
            }
        }
    };
    Fill(Fill, 0, 0);
    QCOMPARE(OnePack, Choose(52, 5));
    QCOMPARE(WithTwin, 52 * Choose(51, 3) + Choose(52, 2) * 50);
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

void TestOdds::census() {
    QFETCH(int, packs);
    QFETCH(bool, standard);
    QFETCH(QList<qint64>, counts);
    const TRules Rules = standard ? TRules::Standard : TRules::Game;
    TCounts Expected{};
    Expected[CatNothing] = Choose(52 * packs, 5);
    for (int32_t c = CategoryCount - 1; c > CatNothing; --c) {
        Expected[static_cast<size_t>(c)] = counts[CategoryCount - 1 - c];
        Expected[CatNothing] -= counts[CategoryCount - 1 - c];
    }
    QVERIFY(Census(packs, Rules) == Expected);
    // The table's hands containing nothing, and the deal classes by weight, count all deals.
    QVERIFY(TOddsTable(packs, Rules, 4).AllHands() == Expected);
    int64_t Weights = 0;
    QVERIFY(CensusOfClasses(packs, TCategoryLookup(Rules), Weights) == Expected);
    QCOMPARE(Weights, Choose(52 * packs, 5));
}

void TestOdds::holdsWorkedByHand_data() {
    QTest::addColumn<QString>("deal");
    QTest::addColumn<int>("packs");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("held");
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
    QTest::newRow("two packs, suited twins")
        << "A0 A0 K0 Q0 J0" << 2 << false << "A0 A0 K0 Q0 J0" << qint64(6) << qint64(1) << false;
}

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
    const auto Holds = AnalyzeDeal(Deal, FullPool(packs), Lookup);
    const THold& Hold = HoldWithMask(Holds, MaskOf(Deal, held));
    QCOMPARE(Hold.PaySum, paySum);
    QCOMPARE(Hold.Draws, draws);
    if (best) {
        QCOMPARE(Holds[0].PaySum * draws, paySum * Holds[0].Draws);
    }
    // Best first and a fixed order on ties; every hold's finals cover all its draws.
    for (size_t i = 0; i < Holds.size(); ++i) {
        QVERIFY(i == 0 || HoldBefore(Holds[i - 1], Holds[i]));
        int64_t Finals = 0;
        for (const int64_t Count : Holds[i].Finals) {
            QVERIFY(Count >= 0);
            Finals += Count;
        }
        QCOMPARE(Finals, Holds[i].Draws);
    }
}

void TestOdds::holdsMatchBruteForce_data() {
    QTest::addColumn<QString>("deal");
    QTest::addColumn<int>("packs");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("seen");   // cards not in the rest of the deck
    QTest::addColumn<int>("fewestHeld"); // smaller holds take too long to enumerate here
    QTest::newRow("high pair") << "J0 J1 42 93 K3" << 1 << false << "" << 0;
    QTest::newRow("wheel cards, standard") << "A2 22 32 42 K1" << 1 << true << "" << 0;
    QTest::newRow("two packs, twins") << "70 70 71 Q2 A3" << 2 << false << "" << 2;
    QTest::newRow("two packs, suited low run") << "A1 21 31 51 51" << 2 << true << "" << 2;
    // The other jacks, a king and the suit's cards gone; three more hands' worth seen.
    QTest::newRow("one pack, others seen")
        << "J0 J1 42 93 K3" << 1 << false << "J2 J3 K0 T0 20 30 50 60 70 A0 A1 A2 Q3 83 73" << 0;
    QTest::newRow("one pack, seen standard wheel")
        << "A2 22 32 42 K1" << 1 << true << "52 53 51 K0 K2 K3 T2 92 82 72" << 0;
    // Copies of the held values seen: fewer sevens to make four or five of a kind.
    QTest::newRow("two packs, twins, seen")
        << "70 70 71 Q2 A3" << 2 << false << "71 72 73 73 Q2 Q0 A3 A2 20 20 31 41" << 2;
    QTest::newRow("two packs, suited run, seen")
        << "A1 21 31 51 51" << 2 << true << "41 41 A1 21 22 K1" << 2;
}

void TestOdds::holdsMatchBruteForce() {
    QFETCH(QString, deal);
    QFETCH(int, packs);
    QFETCH(bool, standard);
    QFETCH(QString, seen);
    QFETCH(int, fewestHeld);
    const TRules Rules = standard ? TRules::Standard : TRules::Game;
    const TDeal Deal = DealOf(deal);
    const auto Seen = TypesOf(seen);
    const auto Holds = AnalyzeDeal(Deal, PoolWithout(packs, Seen), TCategoryLookup(Rules));
    const auto Left = static_cast<int64_t>(52 * packs - 5 - static_cast<int32_t>(Seen.size()));
    const THold* Best = nullptr;
    for (uint32_t Mask = 0; Mask < 32; ++Mask) {
        const int Held = std::popcount(Mask);
        if (Held < fewestHeld) {
            continue;
        }
        const THold& Hold = HoldWithMask(Holds, Mask);
        QCOMPARE(Hold.Draws, Choose(Left, 5 - Held));
        QCOMPARE(Hold.PaySum, BruteForcePaySum(Deal, Mask, packs, Seen, Rules));
        if (Best == nullptr || HoldBefore(Hold, *Best)) {
            Best = &Hold;
        }
    }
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
            const TOddsTable Table(Packs, Rules, 3);
            const TCategoryLookup Lookup(Rules);
            std::vector<int32_t> Pack;
            for (int32_t Type = 0; Type < 52 * Packs; ++Type) {
                Pack.push_back(Type % 52);
            }
            for (int Round = 0; Round < 200; ++Round) {
                std::shuffle(Pack.begin(), Pack.end(), Random);
                TDeal Deal{};
                std::copy(Pack.begin(), Pack.begin() + 5, Deal.begin());
                if (Round % 4 == 0) {
                    // Crowd the deal into one suit and few ranks, where the rules differ.
                    for (int32_t& Type : Deal) {
                        Type = (Type % 24 / 4) * 4 + (Round % 8 == 0 ? 1 : Type % 2);
                    }
                    const bool TooMany = std::any_of(Deal.begin(), Deal.end(), [&](int32_t Type) {
                        return std::count(Deal.begin(), Deal.end(), Type) > Packs;
                    });
                    if (TooMany) {
                        continue;
                    }
                }
                std::sort(Deal.begin(), Deal.end());
                const TSubsetCounts ByRank = SubsetCountsByRanks(Deal, FullPool(Packs), Lookup);
                QVERIFY(Table.SubsetCounts(Deal) == ByRank);
                auto Holds = HoldsFromSubsets(ByRank, CardsLeft(Packs));
                std::sort(Holds.begin(), Holds.end(), HoldBefore);
                const THold Best = Table.BestHold(Deal);
                QCOMPARE(Best.Mask, Holds[0].Mask);
                QCOMPARE(Best.PaySum, Holds[0].PaySum);
                QCOMPARE(Best.Draws, Holds[0].Draws);
                QVERIFY(Best.Finals == Holds[0].Finals);
            }
        }
    }
}

void TestOdds::wholeGame() {
    const auto Return = [](const TGameResult& Game) {
        TUInt128 Paid = 0;
        TUInt128 Finals = 0;
        for (int32_t c = 0; c < CategoryCount; ++c) {
            Paid += Game.Finals[static_cast<size_t>(c)] * static_cast<uint32_t>(CategoryPay(c));
            Finals += Game.Finals[static_cast<size_t>(c)];
        }
        const TUInt128 All =
            TUInt128(static_cast<uint64_t>(Game.Deals)) * static_cast<uint64_t>(Game.Scale);
        // Every deal's draws are counted, each once.
        return Finals == All ? static_cast<int64_t>((Paid * 20000000 + All) / (All * 2)) : -1;
    };
    const TGameResult Standard = TOddsTable(1, TRules::Standard, 4).Game({});
    QCOMPARE(Standard.Deals, Choose(52, 5));
    QCOMPARE(Standard.Classes, 134459); // the classes of 5-card deals under renaming of suits
    // The published return of the 9/6 table under optimal play, 99.5439%.
    QCOMPARE(Return(Standard), 9954390);
    // The suited wheel paying as a flush only takes return away.
    const int64_t Game = Return(TOddsTable(1, TRules::Game, 4).Game({}));
    QVERIFY(Game > 0 && Game < 9954390);
}

void TestOdds::tableMatchesBruteForce() {
    // A real five-hand deal from one shuffled pack; each hand draws from the 27 cards that no
    // hand holds, and the second and fifth hands would hold otherwise against a fresh deck.
    const QStringList Hands{"61 J3 93 42 Q0", "43 20 63 52 A2", "60 40 J2 K0 T1", "K1 80 91 72 50",
                            "71 Q3 92 90 A1"};
    const TRun Run = RunOdds(QStringList{"table"} + Hands);
    QCOMPARE(Run.Status, 0);
    QVERIFY2(Run.Out.contains("each hand draws from the 27 cards"), qPrintable(Run.Out));
    const QStringList Lines = Run.Out.split('\n');
    const TCategoryLookup Lookup(TRules::Game);
    int FreshLines = 0;
    for (int h = 0; h < Hands.size(); ++h) {
        const TDeal Deal = DealOf(Hands[h]);
        std::vector<int32_t> Seen;
        for (int Other = 0; Other < Hands.size(); ++Other) {
            if (Other != h) {
                const auto Types = TypesOf(Hands[Other]);
                Seen.insert(Seen.end(), Types.begin(), Types.end());
            }
        }
        std::array<THold, 32> Holds{};
        uint32_t Best = 0;
        for (uint32_t Mask = 0; Mask < 32; ++Mask) {
            Holds[Mask] = THold{Mask,
                                {},
                                Choose(27, 5 - std::popcount(Mask)),
                                BruteForcePaySum(Deal, Mask, 1, Seen, TRules::Game)};
            Best = HoldBefore(Holds[Mask], Holds[Best]) ? Mask : Best;
        }
        const uint32_t Fresh = AnalyzeDeal(Deal, FullPool(1), Lookup)[0].Mask;
        // "N  dealt  hold  return  exact", then "fresh deck:  hold  return  exact  (d less)".
        const auto Row = std::find_if(Lines.begin(), Lines.end(), [&](const QString& Line) {
            return Line.startsWith(QString::number(h + 1) + " ");
        });
        QVERIFY(Row != Lines.end() && Row + 1 != Lines.end());
        QStringList After; // what follows the exact return
        const auto Check = [&](const QString& Line, uint32_t Mask, qsizetype Skip) {
            QStringList Words = Line.split(' ', Qt::SkipEmptyParts).mid(Skip);
            const THold& Hold = Holds[Mask];
            const int64_t Divisor = std::gcd(Hold.PaySum, Hold.Draws);
            const QString Exact =
                QString("%1/%2").arg(Hold.PaySum / Divisor).arg(Hold.Draws / Divisor);
            const QString Kept =
                Mask == 0 ? "(none)" : QString::fromStdString(TypesText(Deal, Mask));
            QVERIFY2(Words.join(' ').startsWith(Kept + " "), qPrintable(Line));
            const qsizetype At = Words.indexOf(Exact.endsWith("/1") ? Exact.chopped(2) : Exact);
            QVERIFY2(At > 0, qPrintable(Line + " / " + Exact));
            QCOMPARE(Words[At - 1].toDouble(), std::round(1e6 * Hold.PaySum / Hold.Draws) / 1e6);
            After = Words.mid(At + 1);
        };
        Check(*Row, Best, 6);
        if (QTest::currentTestFailed()) {
            return;
        }
        const QString Next = *(Row + 1);
        if (HoldKeyOf(Deal, Fresh) == HoldKeyOf(Deal, Best)) {
            QVERIFY2(!Next.contains("fresh deck"), qPrintable(Next));
            continue;
        }
        ++FreshLines;
        QVERIFY2(Next.trimmed().startsWith("fresh deck:"), qPrintable(Next));
        Check(Next, Fresh, 2);
        if (QTest::currentTestFailed()) {
            return;
        }
        const double Less = static_cast<double>(Holds[Best].PaySum) / Holds[Best].Draws -
                            static_cast<double>(Holds[Fresh].PaySum) / Holds[Fresh].Draws;
        QVERIFY2(After.size() == 2 && After[1] == "less)", qPrintable(Next));
        QVERIFY2(std::abs(After[0].mid(1).toDouble() - Less) < 1e-6, qPrintable(Next));
    }
    QCOMPARE(FreshLines, 2);
}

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
    for (int32_t Type = 0; Type < 52; ++Type) {
        const QString Card = QString::fromStdString(CardText(TypeCard(Type)));
        if (!Hand.contains(Card) && Type >= 4) {
            AllButFour += Card + " ";
        }
    }
    QTest::newRow("too few cards left") << QStringList{"hand", Hand, "--seen", AllButFour} << 2
                                        << "leave 4 cards to draw from, fewer than five";
    QTest::newRow("unknown card in a table")
        << QStringList{"table", Hand, "A0 A1 22 33 XY"} << 2 << "'XY' has an unknown rank";
    QTest::newRow("three copies across a table")
        << QStringList{"table", "J0 J0 42 93 K3", "J0 A1 22 33 43", "--packs", "2"} << 2
        << "J0 is dealt 3 times, but two packs hold it twice";
    QTest::newRow("a card twice across a table")
        << QStringList{"table", Hand, "A0 A1 22 33 42"} << 2 << "42 is dealt twice";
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
        << QStringList{"hand", Hand, "--threads", "2"} << 2 << "--threads is for the game command";
    QTest::newRow("seen outside hand")
        << QStringList{"census", "--seen", "A0"} << 2 << "--seen is for the hand command";
    QTest::newRow("no threads") << QStringList{"game", "--threads", "0"} << 2
                                << "bad value '0' for --threads";
    QTest::newRow("bad packs") << QStringList{"game", "--packs", "3"} << 2
                               << "bad value '3' for --packs";
    QTest::newRow("bad rules") << QStringList{"game", "--rules=jacks"} << 2
                               << "bad value 'jacks' for --rules";
    QTest::newRow("unknown command") << QStringList{"deal"} << 2 << "unknown command 'deal'";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "vantrel-odds census";
    // The suit numbers are those of the picture files: suit 2 runs from 127 (its ace).
    QTest::newRow("help names the pictures")
        << QStringList{"hand", "-h"} << 0 << "2: 127.png (ace) to 139.png (king)";
    QTest::newRow("best hold first") << QStringList{"hand", "T0 J0 Q0 K0 23"} << 0
                                     << "Hold               Expected return  Exact\nT0 J0 Q0 K0    "
                                        "          19.680851  925/47\n";
    QTest::newRow("lower case ranks") << QStringList{"hand", "t0 j0 q0 k0 23"} << 0
                                      << "\nT0 J0 Q0 K0              19.680851  925/47\n";
    QTest::newRow("seen cards counted")
        << QStringList{"hand", Hand, "--seen", "J2 j3", "--seen=a0"} << 0
        << "(one pack, game rules; 3 cards seen; drawing from 44 "
           "cards)";
    QTest::newRow("twins with two packs, cards apart")
        << QStringList{"hand", "A0", "A0 K0", "Q0", "J0", "--packs=2"} << 0
        << "(two packs, game rules; drawing from 99 cards)";
    QTest::newRow("census") << QStringList{"census", "--rules", "standard"} << 0
                            << "Straight Flush             36  0.0000138517\n";
    QTest::newRow("five of one value are four of a kind")
        << QStringList{"census", "--packs", "2"} << 0 << "Four of a Kind          88088";
}

void TestOdds::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    const TRun Run = RunOdds(arguments);
    QCOMPARE(Run.Status, status);
    QVERIFY2((status == 0 ? Run.Out : Run.Err).contains(output), qPrintable(Run.Out + Run.Err));
    QCOMPARE(Run.Err.isEmpty(), status == 0);
    // Whatever was typed, no control character reaches the terminal but the line ends.
    for (const QChar Char : Run.Err) {
        QVERIFY2(Char == '\n' || (Char.category() != QChar::Other_Control), qPrintable(Run.Err));
    }
}

void TestOdds::eachHoldListedOnce() {
    // Keeping either copy of A0 is one hold: 3 * 2^3 holds, each listed once.
    const TRun Run = RunOdds({"hand", "A0 A0 K0 Q0 J0", "--packs", "2"});
    QCOMPARE(Run.Status, 0);
    const QStringList Lines = Run.Out.section("Exact\n", 1).split('\n', Qt::SkipEmptyParts);
    QStringList Holds;
    for (const QString& Line : Lines) {
        Holds << Line.left(16).trimmed();
    }
    QCOMPARE(Holds.size(), 24);
    QCOMPARE(QSet<QString>(Holds.begin(), Holds.end()).size(), 24);
    QVERIFY(Holds.contains("A0 A0 K0 Q0 J0") && Holds.contains("A0") && Holds.contains("(none)"));
}

void TestOdds::version() {
    const TRun Run = RunOdds({"census", "--version"});
    QCOMPARE(Run.Status, 0);
    QVERIFY2(QRegularExpression("^vantrel-odds \\d+\\.\\d+\\.\\d+\\n$").match(Run.Out).hasMatch(),
             qPrintable(Run.Out));
}

void TestOdds::writeErrors_data() {
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QString>("message");
    QTest::newRow("full disk") << false << "cannot write the output: No space left on device";
    QTest::newRow("closed pipe") << true << "cannot write the output: Broken pipe";
}

void TestOdds::writeErrors() {
    QFETCH(bool, pipe);
    QFETCH(QString, message);
    QProcess Process;
    int Ends[2] = {-1, -1};
    if (pipe) {
        // Output into a pipe whose reading end is already closed.
        QVERIFY(::pipe(Ends) == 0);
        ::close(Ends[0]);
        Process.setChildProcessModifier([&Ends] { ::dup2(Ends[1], STDOUT_FILENO); });
    } else {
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
    QVERIFY(One.Out.contains("Return: "));
    QCOMPARE(Three.Out, One.Out);
}

QTEST_APPLESS_MAIN(TestOdds)
#include "test_odds.moc"
