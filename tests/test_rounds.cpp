/*
 * Checks the computed expected returns of multi-hand rounds, in which the deck may be reshuffled
 * partway, against results reached by other routes. One test compares the computed parts with
 * exact identities and with sampled deals, one sets a whole row beside simulated play, one scores
 * single rounds hand by hand, and one runs the analyzer as a process with different thread counts.
 * The first two share the parts kept by FreshParts, so each number of packs is worked out once per
 * run. Exact fractions are compared exactly where possible and turned into doubles only for
 * statistical or tolerance checks.
 */
#include "cards/cards.h"
#include "odds/analysis.h"
#include "odds/round.h"
#include "odds/rounds.h"
#include "tests/oddsfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace {

// Cross-multiplies so that fractions need not be in lowest terms: 1/2 and 2/4 match because 1 * 4
// == 2 * 2. Denominators must not be zero, since 0/0 would equal everything.
bool Equal(const TFraction& A, const TFraction& B) {
    return A.Numerator * B.Denominator == B.Numerator * A.Denominator;
}

// Divides as big integers first, so numerators and denominators too large for a double still
// convert. The quotient is cut, not rounded, after 15 decimals: 1/3 gives 333333333333333, then
// 0.333333333333333. Tolerances on the result must allow for that.
double ToDouble(const TFraction& Value) {
    const TBigUInt Scale(static_cast<uint64_t>(1000000000000000));
    const auto Scaled = TBigUInt::DivMod(Value.Numerator * Scale, Value.Denominator).first;
    return std::stod(Scaled.ToString()) / 1e15;
}

int32_t AllThreads() {
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

// Fresh play's parts, made once for each number of packs.
const TRoundParts& FreshParts(int32_t Packs) {
    // References into a std::map stay valid when other keys are inserted, so a caller may keep one
    // pack count's parts while another's are made. The map has no lock, so call this from the test
    // thread only.
    static std::map<int32_t, TRoundParts> Made;
    if (!Made.contains(Packs)) {
        const TRounds Rounds({Packs, TRules::Game, GamePays(), TPlay::Fresh, {}, AllThreads()});
        Made[Packs] = Rounds.Parts({});
    }
    return Made[Packs];
}

// The mean and the standard error of the mean of a sample.
struct TSample {
    // Only running sums are kept, so the mean and error can be read at any time without storing
    // values. Error divides by Count - 1 and needs at least two values. For 1 and 3, Sum is 4 and
    // Squares 10, so the variance is (10 - 16 / 2) / 1 = 2 and the error is sqrt(2 / 2) = 1.
    double Sum = 0;
    double Squares = 0;
    int64_t Count = 0;
    void Add(double Value) {
        Sum += Value;
        Squares += Value * Value;
        ++Count;
    }
    double Mean() const { return Sum / double(Count); }
    double Error() const {
        const double Spread = (Squares - Sum * Sum / double(Count)) / double(Count - 1);
        return std::sqrt(Spread / double(Count));
    }
};

// The analyzer's standard output, or nothing when it fails.
QString RunOdds(const QStringList& Arguments) {
    QProcess Process;
    Process.start(QStringLiteral(VANTREL_ODDS_BINARY), Arguments);
    // The wait must come first: the exit status and code mean something only once the process has
    // ended, and && skips them after a timeout.
    const bool Done = Process.waitForFinished(60000) &&
                      Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    return Done ? QString::fromUtf8(Process.readAllStandardOutput()) : QString();
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named with the suffix _data first, to
// fill the rows that QFETCH reads.
class TestRounds : public QObject {
    Q_OBJECT

private slots:
    void partsMatchSampledDeals_data();
    void partsMatchSampledDeals();
    void playedRoundsScoreTheirHolds_data();
    void playedRoundsScoreTheirHolds();
    void computedAndSimulatedAgree_data();
    void computedAndSimulatedAgree();
    void sameGamesForAnyThreads();
};

void TestRounds::partsMatchSampledDeals_data() {
    QTest::addColumn<int>("packs");
    QTest::addColumn<int>("samples");
    QTest::newRow("one pack") << 1 << 1500;
    QTest::newRow("two packs") << 2 << 500;
}

void TestRounds::partsMatchSampledDeals() {
    QFETCH(int, packs);
    QFETCH(int, samples);
    const TRoundParts& Parts = FreshParts(packs);
    // Exactly: a hand meeting no reshuffle returns what game gives, and the two routes to a
    // hand whose cards are all in the deck again, or none, give the same.
    const TGameOdds Odds(packs, TRules::Game, AllThreads(), GamePays());
    const TGameResult Game = Odds.Game({});
    // Sums pay times the count of final hands over the categories. Dividing by Deals * Scale then
    // gives the mean return, with both products widened to 128 bits before multiplying.
    TUInt128 Paid = 0;
    for (int32_t c = 0; c < CategoryCount; ++c) {
        Paid += Game.Finals[size_t(c)] * static_cast<uint64_t>(GamePays()[size_t(c)]);
    }
    const TUInt128 All = TUInt128(uint64_t(Game.Deals)) * uint64_t(Game.Scale);
    QVERIFY(Equal(Parts.Left[5], {Paid, All}));
    QVERIFY(Equal(Parts.Back[0], Parts.Left[5]));
    QVERIFY(Equal(Parts.Back[5], Parts.Left[0]));
    QVERIFY(Equal(Parts.BackStands[5], Parts.Draws[0]));
    // Adds the chances as unreduced fractions, a/b + c/d = (a * d + c * b) / (b * d), so their sum
    // can be tested for exactly one with no rounding.
    TFraction Chances{0, 1};
    for (const TFraction& Chance : Parts.Draws) {
        Chances = {Chances.Numerator * Chance.Denominator + Chance.Numerator * Chances.Denominator,
                   Chances.Denominator * Chance.Denominator};
    }
    QVERIFY(Equal(Chances, {1, 1}));

    // Sampled deals, each worked as hand --left r and hand --back do it. A hand dealt whole:
    // by how much less than with no reshuffle each r returns, deal by deal.
    const TCategoryLookup Lookup(TRules::Game);
    // The seed depends only on the number of packs, so a row samples the same deals on each run
    // with the same standard library.
    std::mt19937_64 Random(uint64_t(packs) * 7919);
    std::vector<int32_t> Pack = PacksWithout(packs, {});
    const auto Deal = [&](auto First, auto Last) {
        TDeal Sorted{};
        std::copy(First, Last, Sorted.begin());
        std::sort(Sorted.begin(), Sorted.end());
        return Sorted;
    };
    const auto Without = [&](const std::vector<int32_t>& Cards) {
        return PoolWithout(packs, Cards);
    };
    std::array<TSample, 5> Less;
    std::array<TSample, 5> Back;
    for (int i = 0; i < samples; ++i) {
        std::shuffle(Pack.begin(), Pack.end(), Random);
        const TDeal Dealt = Deal(Pack.begin(), Pack.begin() + 5);
        const uint32_t Mask = Odds.BestHold(Dealt).Mask;
        // Entry r is the hold's result with r cards left before the reshuffle, and entry 5 is a
        // draw that meets none.
        const auto ByLeft = HoldByCardsLeft(Dealt, Mask, Without({Dealt.begin(), Dealt.end()}),
                                            packs, Lookup, GamePays());
        const auto Value = [&](size_t r) {
            return double(ByLeft[r].PaySum) / double(ByLeft[r].Draws);
        };
        for (size_t r = 0; r < 5; ++r) {
            // Both values come from the same deal, so the spread they share cancels and the error
            // shrinks. The check below takes this mean from the exact Left[5] to get an estimate
            // of Left[r].
            Less[r].Add(Value(5) - Value(r));
        }
        // Across a reshuffle in the deal: the first k cards from one whole deck, the others
        // from another; the hand keeps its best hold for the deck less its cards, and draws
        // from the deck less those dealt after the reshuffle.
        std::vector<int32_t> Old(Pack.begin(), Pack.begin() + 5);
        // Shuffles Pack in place, which is why the old cards were copied out beforehand. The one
        // new order serves all four values of k.
        std::shuffle(Pack.begin(), Pack.end(), Random);
        // With k = 2, the hand is the first two old cards and the first three new ones. Back[0]
        // gets no samples, as that case was compared exactly above.
        for (size_t k = 1; k < 5; ++k) {
            std::vector<int32_t> Cards(Old.begin(), Old.begin() + std::ptrdiff_t(k));
            const std::vector<int32_t> New(Pack.begin(), Pack.begin() + std::ptrdiff_t(5 - k));
            Cards.insert(Cards.end(), New.begin(), New.end());
            const TDeal Shown = Deal(Cards.begin(), Cards.end());
            TPool Fresh = FullPool(packs);
            bool Whole = true;
            // Finds whether the hand could come from one full deck. If a type has one copy and the
            // hand shows it twice, the first takes the count to 0 and the second clears Whole,
            // while the clamp keeps the count at 0. Adding the hand back then leaves 2, enough to
            // hold both cards.
            for (const int32_t t : Shown) {
                Whole = Whole && Fresh[size_t(t)] > 0;
                Fresh[size_t(t)] = std::max(Fresh[size_t(t)] - 1, 0);
            }
            for (const int32_t t : Shown) {
                ++Fresh[size_t(t)]; // the pool the hand was dealt from holds the hand
            }
            // BestHold assumes a hand dealt from the full packs, so a hand with too many copies of
            // a card is analyzed against its own pool instead.
            const uint32_t Kept = Whole ? Odds.BestHold(Shown).Mask
                                        : AnalyzeDeal(Shown, Fresh, Lookup, GamePays())[0].Mask;
            // Only New is missing from the deck here, as the old cards went back in the reshuffle.
            // Entry 5 is used because the draw meets no second reshuffle.
            const THold Hold =
                HoldByCardsLeft(Shown, Kept, Without(New), packs, Lookup, GamePays())[5];
            Back[k].Add(double(Hold.PaySum) / double(Hold.Draws));
        }
    }
    const double Exact = ToDouble(Parts.Left[5]);
    for (size_t r = 0; r < 5; ++r) {
        const double Computed = ToDouble(Parts.Left[r]);
        // For a nearly normal mean, 4.5 standard errors are passed by chance about 7 times in a
        // million.
        QVERIFY2(std::abs(Exact - Less[r].Mean() - Computed) < 4.5 * Less[r].Error(),
                 qPrintable(QString("r = %1: computed %2, sampled %3 +- %4")
                                .arg(r)
                                .arg(Computed)
                                .arg(Exact - Less[r].Mean())
                                .arg(Less[r].Error())));
    }
    for (size_t k = 1; k < 5; ++k) {
        const double Computed = ToDouble(Parts.Back[k]);
        QVERIFY2(std::abs(Back[k].Mean() - Computed) < 4.5 * Back[k].Error(),
                 qPrintable(QString("k = %1: computed %2, sampled %3 +- %4")
                                .arg(k)
                                .arg(Computed)
                                .arg(Back[k].Mean())
                                .arg(Back[k].Error())));
    }
}

void TestRounds::computedAndSimulatedAgree_data() {
    QTest::addColumn<int>("packs");
    QTest::addColumn<int>("hands");
    QTest::addColumn<int>("rounds");
    QTest::newRow("one pack, five hands") << 1 << 5 << 20000;
    QTest::newRow("two packs, three hands") << 2 << 3 << 4000;
}

void TestRounds::computedAndSimulatedAgree() {
    QFETCH(int, packs);
    QFETCH(int, hands);
    QFETCH(int, rounds);
    // Takes the parts from the cache, so only the step from parts to a row of this many hands is
    // done here.
    const TComputedRow Computed = TRounds::Row(FreshParts(packs), hands, packs);
    const TRounds Rounds({packs, TRules::Game, GamePays(), TPlay::Fresh, {}, AllThreads()});
    const TSimulatedRow Simulated = Rounds.Simulate({{hands, rounds}}, 1, {})[0];
    QCOMPARE(Simulated.Rounds, rounds);
    // Games hold up to 1000 rounds, and the count rounds up: 20000 rounds make 20999 / 1000 = 20
    // games, while one round more would make 21.
    QCOMPARE(Simulated.Games, (rounds + 999) / 1000);
    // Some three standard errors.
    const double Return = ToDouble(Computed.Return);
    QVERIFY2(Simulated.HalfWidth > 0 &&
                 std::abs(Simulated.Return - Return) < 1.5 * Simulated.HalfWidth,
             qPrintable(QString("computed %1, simulated %2 +- %3")
                            .arg(Return)
                            .arg(Simulated.Return)
                            .arg(Simulated.HalfWidth)));
    // A share of rounds or hands varies at most as a coin of that chance.
    const auto Near = [](int64_t Count, int64_t Of, int64_t Trials, const TFraction& Exact) {
        // Uses the standard deviation of a share, sqrt(p * (1 - p) / n). A chance of exactly 0 or
        // 1 gives a bound of 0, which the strict comparison fails.
        const double Chance = ToDouble(Exact);
        const double Found = double(Count) / double(Of);
        return std::abs(Found - Chance) < 4.5 * std::sqrt(Chance * (1 - Chance) / double(Trials));
    };
    QVERIFY(Near(Simulated.InDeal, rounds, rounds, Computed.InDeal));
    QVERIFY(Near(Simulated.InDraw, rounds, rounds, Computed.InDraw));
    // The share is taken over all hands, but the trials stay at the number of rounds: hands of one
    // round share a deck and are not independent, so counting them separately would make the bound
    // too tight.
    QVERIFY(Near(Simulated.Own, int64_t{rounds} * hands, rounds, Computed.Own));
    if (packs == 1) {
        // As measured apart from the project, by a simulation of the game's deck: 6 million
        // hands each, 95% intervals.
        const std::array<std::pair<double, double>, 5> Measured{{{1.0317, 0.0015},
                                                                 {1.0551, 0.0013},
                                                                 {1.0781, 0.0012},
                                                                 {1.1026, 0.0012},
                                                                 {1.1276, 0.0013}}};
        for (int32_t h = 1; h <= 5; ++h) {
            const double Row = ToDouble(TRounds::Row(FreshParts(1), h, 1).Return);
            const auto [Mean, Within] = Measured[size_t(h - 1)];
            QVERIFY2(std::abs(Row - Mean) <= Within, qPrintable(QString::number(Row, 'f', 6)));
        }
    }
}

void TestRounds::playedRoundsScoreTheirHolds_data() {
    QTest::addColumn<int>("packs");
    QTest::addColumn<int>("hands");
    QTest::newRow("one pack, five hands") << 1 << 5;
    QTest::newRow("two packs, four hands") << 2 << 4;
}

void TestRounds::playedRoundsScoreTheirHolds() {
    QFETCH(int, packs);
    QFETCH(int, hands);
    const int32_t Size = 52 * packs;
    const TRounds Rounds({packs, TRules::Game, GamePays(), TPlay::Fresh, {}, AllThreads()});
    const TCategoryLookup Lookup(TRules::Game);
    // Rounds dealt by the game's deck from near its end, so that the reshuffle comes in the
    // deal or in the draw.
    TRandom Random(uint32_t(packs * 10 + hands));
    TCardDeck Deck;
    BuildDeck(Deck, Size);
    ShuffleDeck(Deck, Random);
    int InDeal = 0;
    int Tables = 0;
    for (int i = 0; i < 20; ++i) {
        // Pos is the index of the last card dealt, so starting at Size - 2 or lower leaves at
        // least one card and a reshuffle cannot come before the round's first card. The cap of
        // Size - 1 keeps Pos from going below 0: for one pack and five hands, a draw of 0 to 50
        // gives Pos 50 to 0.
        int32_t Pos = Size - 2 - RandomBelow(Random, std::min(10 * hands + 10, Size - 1));
        std::vector<TDeal> Deals(static_cast<size_t>(hands));
        for (TDeal& Deal : Deals) {
            for (int32_t& Type : Deal) {
                // Must be tested before NextCard moves Pos: at Size - 1 the deck is used up, so
                // the next card needs a reshuffle.
                InDeal += Pos == Size - 1 ? 1 : 0;
                Pos = NextCard(Deck, Pos, Random);
                Type = CardType(Deck[size_t(Pos)]);
            }
            std::sort(Deal.begin(), Deal.end());
        }
        // Counts the cards after Pos by type. Their total equals Left, and both are zero if the
        // deal ended on the last card.
        TPool Unseen{};
        for (int32_t p = Pos + 1; p < Size; ++p) {
            ++Unseen[size_t(CardType(Deck[size_t(p)]))];
        }
        const int32_t Left = Size - 1 - Pos;
        const auto Total = [](const std::vector<TRounds::TScoredHand>& Scored) {
            double Sum = 0;
            for (const auto& Hand : Scored) {
                Sum += Hand.Return;
            }
            return Sum;
        };
        // Counting play is the table's plan, and no play scores more.
        const auto Count = Rounds.PlayRound(TPlay::Count, Deals, Unseen, Left, true);
        const TRoundPlan Plan = PlanRound(Deals, Unseen, packs, Left, Lookup, GamePays());
        for (size_t h = 0; h < Deals.size(); ++h) {
            QCOMPARE(Count[h].Mask, Plan.Hands[h].Hold.Mask);
        }
        QVERIFY(std::abs(Total(Count) - ToDouble(Plan.Total)) < 1e-9);
        // The others are scored as hand --left --before gives their holds.
        for (const TPlay Play : {TPlay::Fresh, TPlay::Seen}) {
            const auto Scored = Rounds.PlayRound(Play, Deals, Unseen, Left, true);
            QVERIFY(Total(Scored) <= Total(Count) + 1e-9);
            // Hands draw in order, so Before counts the cards that earlier hands replaced. With
            // Left = 7 and a first hand keeping two, the second hand draws with 7 - 3 = 4 left. If
            // it replaces all five, the third has 7 - 8 = -1, clamped to 0, as the reshuffle has
            // already come. More than 5 left is the same as 5, since no hand draws more.
            int32_t Before = 0;
            for (size_t h = 0; h < Deals.size(); ++h) {
                const THold Hold =
                    HoldByCardsLeft(Deals[h], Scored[h].Mask, Unseen, packs, Lookup,
                                    GamePays())[size_t(std::clamp(Left - Before, 0, 5))];
                QVERIFY(std::abs(Scored[h].Return - double(Hold.PaySum) / double(Hold.Draws)) <
                        1e-12);
                Before += 5 - std::popcount(Scored[h].Mask);
            }
        }
        // A fresh player's hold is the one best for a fresh deck, a seeing player's what table
        // advises, where the table's cards fit in the packs.
        const auto Fresh = Rounds.PlayRound(TPlay::Fresh, Deals, Unseen, Left, false);
        const auto Seen = Rounds.PlayRound(TPlay::Seen, Deals, Unseen, Left, false);
        std::vector<int32_t> Table;
        for (size_t h = 0; h < Deals.size(); ++h) {
            QCOMPARE(Fresh[h].Mask, Rounds.Hold(Deals[h]));
            Table.insert(Table.end(), Deals[h].begin(), Deals[h].end());
        }
        const TPool Rest = PoolWithout(packs, Table);
        // A deal that crosses a reshuffle can show a card more often than the packs hold it, which
        // makes its count negative. Such tables are left out of this comparison.
        if (std::all_of(Rest.begin(), Rest.end(), [](int32_t Copies) { return Copies >= 0; })) {
            ++Tables;
            const auto Advised = RoundHolds(Deals, Rest, packs, Lookup, GamePays());
            for (size_t h = 0; h < Deals.size(); ++h) {
                QCOMPARE(Seen[h].Mask, Advised[h].Hold.Mask);
            }
        }
    }
    // Without this the test could pass having met no reshuffle during a deal, or having compared
    // no table with the advice.
    QVERIFY(InDeal > 0 && Tables > 0);
}

void TestRounds::sameGamesForAnyThreads() {
    // The games a seed gives are the same whichever thread plays them.
    const QStringList Fresh{"rounds", "--hands", "2", "--rounds", "2100", "--seed"};
    const QString One = RunOdds(Fresh + QStringList{"7", "--threads", "1"});
    const QString Three = RunOdds(Fresh + QStringList{"7", "--threads", "3"});
    const QString Other = RunOdds(Fresh + QStringList{"8", "--threads", "3"});
    // Checked before the comparison, because two failed runs would both give an empty string and
    // count as equal.
    QVERIFY2(One.contains("simulated, 2100 rounds"), qPrintable(One));
    QCOMPARE(Three, One);
    // Multiline mode lets ^ and $ match at each line, so this picks the output row that starts
    // with 2, the number of hands asked for.
    const QRegularExpression Row("^2 .*$", QRegularExpression::MultilineOption);
    QVERIFY(Row.match(Other).hasMatch());
    // Compares just that row, so a difference elsewhere in the output cannot pass for different
    // games. The match is verified first, since a failed run's empty capture would differ too.
    QVERIFY(Row.match(Other).captured() != Row.match(One).captured());
}

// Makes a main without an application object. RunOdds waits for its process by blocking, so it
// needs no running event loop.
QTEST_APPLESS_MAIN(TestRounds)
#include "test_rounds.moc"
