/*
 * Tests the narrowing of captions to their labels through the font's stretch. FittingStretch is
 * tried on single captions and its answer measured again with the font's own metrics; FitCaptions
 * then has to give a group of labels the same stretches. Text widths depend on the font at hand,
 * so a row may leave the exact stretch open and have it held to bounds.
 */
#include "widgets/captions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Sized in pixels, not points, so the widths in the tables do not change with the screen's
// resolution.
QFont Font(int Pixels, bool Bold = false) {
    QFont Font = QApplication::font();
    Font.setPixelSize(Pixels);
    Font.setBold(Bold);
    return Font;
}

int Advance(QFont Base, int Stretch, const QString& Caption) {
    Base.setStretch(Stretch);
    return QFontMetrics(Base).horizontalAdvance(Caption);
}

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT

private slots:
    void fittingStretch_data();
    void fittingStretch();
    void labelsFitted();
};

void TestCaptions::fittingStretch_data() {
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<QFont>("Base");
    QTest::addColumn<int>("Width");
    QTest::addColumn<bool>("BaseShown");
    QTest::addColumn<int>("Expected"); // 0: somewhere below 100

    QTest::newRow("fits as it is") << "Vantrel." << Font(22, true) << 128 << false << 100;
    QTest::newRow("wide enough to spare") << "Bet:" << Font(18) << 200 << true << 100;
    QTest::newRow("short caption, narrow label") << "Bet:" << Font(18) << 29 << true << 0;
    // This row and the next differ in BaseShown alone, so both ways of measuring face the same
    // caption and width.
    QTest::newRow("measured in the label's font") << "Balance" << Font(17) << 59 << true << 0;
    QTest::newRow("measured at full width") << "Balance" << Font(17) << 59 << false << 0;
    QTest::newRow("a step narrower") << "Payoff" << Font(18) << 50 << true << 0;
    QTest::newRow("bold") << "Payoff" << Font(18, true) << 50 << false << 0;
    // 72 is the floor: it is returned even though ten letters still overflow 20 pixels.
    QTest::newRow("cannot fit") << "WWWWWWWWWW" << Font(18) << 20 << true << 72;
    QTest::newRow("no caption") << "" << Font(18) << 10 << true << 100;
}

// The stretch fits the caption, and no wider one two steps up would: the fitting guesses
// a step below the proportional stretch, so it may not be the widest that fits, but it
// is never far below it.
void TestCaptions::fittingStretch() {
    QFETCH(QString, Caption);
    QFETCH(QFont, Base);
    QFETCH(int, Width);
    QFETCH(bool, BaseShown);
    QFETCH(int, Expected);
    const int Stretch = FittingStretch(Base, Caption, Width, BaseShown);
    if (Expected != 0) {
        QCOMPARE(Stretch, Expected);
    } else {
        // Stretches go in steps of 2, so an odd value is wrong even when it fits.
        QVERIFY2(Stretch >= 72 && Stretch < 100 && Stretch % 2 == 0,
                 qPrintable(QString::number(Stretch)));
    }
    // At the floor of 72 the caption may still be too wide, so only larger results must fit.
    if (Stretch > 72) {
        QVERIFY(Advance(Base, Stretch, Caption) <= Width);
    }
    // With a result of 90, 94 must be too wide, while 92 may still fit. Above 96 the comparison
    // would go past 100, the unnarrowed width.
    if (Stretch <= 96) {
        QVERIFY(Advance(Base, Stretch + 4, Caption) > Width);
    }
}

void TestCaptions::labelsFitted() {
    QWidget Window;
    Window.setFont(Font(18));
    struct TCase {
        QString Caption;
        int Width;
        QFont Font;
    };
    // The first two cases are identical and the third differs only in width, so a result carried
    // over from one label to another must still suit that label's width.
    const std::vector<TCase> Cases = {
        {"Bet:", 29, Font(18)},    {"Bet:", 29, Font(18)},   {"Bet:", 60, Font(18)},
        {"Balance", 59, Font(17)}, {"Payoff", 50, Font(18)}, {"Vantrel.", 128, Font(22, true)},
    };
    // Declared after Window, so destroyed before it, and each label leaves its parent in time. The
    // other way round, Window would delete its children and these pointers would delete them
    // again.
    std::vector<std::unique_ptr<QLabel>> Labels;
    for (const TCase& Case : Cases) {
        auto Label = std::make_unique<QLabel>(Case.Caption, &Window);
        Label->resize(Case.Width, 25);
        Label->setFont(Case.Font);
        Labels.push_back(std::move(Label));
    }
    FitCaptions({Labels[0].get(), Labels[1].get(), Labels[2].get(), Labels[3].get(),
                 Labels[4].get(), Labels[5].get()},
                {Font(18)});
    for (size_t i = 0; i < Cases.size(); ++i) {
        const QFont Fitted = Labels[i]->font();
        // True for the cases whose font is in the list given to FitCaptions, false for the
        // 17-pixel and the bold one.
        const bool Shown = Cases[i].Font == Font(18);
        QCOMPARE(Fitted.stretch(),
                 FittingStretch(Cases[i].Font, Cases[i].Caption, Cases[i].Width, Shown));
        // Only the stretch changes.
        QFont Unstretched = Fitted;
        Unstretched.setStretch(Cases[i].Font.stretch());
        QCOMPARE(Unstretched, Cases[i].Font);
        QVERIFY(QFontMetrics(Fitted).horizontalAdvance(Cases[i].Caption) <= Cases[i].Width);
    }
    // Agreement with FittingStretch would also hold if neither narrowed anything; these two lines
    // show that 29 pixels forces narrowing and 60 does not.
    QVERIFY(Labels[0]->font().stretch() < 100);
    QCOMPARE(Labels[2]->font().stretch(), 100);
}

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
