/*
 * Drives the table window through Qt Test and compares what it shows with fixed expectations:
 * layout, menus, card pictures, marks, accessible texts, focus and error boxes. A new window is
 * built before each test call and destroyed after it, so no test sees the table another one left
 * behind. Tests with a table of cases take their rows from the slot of the same name ending in
 * _data. Tests of pictures first set up a picture folder, put cards into the window's Hands and
 * call DisplayCard; the number read back with Shown then tells which picture arrived. Where an
 * error box is expected, a TBoxCloser is put in place before the step that raises it, since the
 * box would otherwise wait for a user.
 */
#include "cards/notation.h"
#include "desktop/failure.h"
#include "desktop/onscreen.h"
#include "tests/tablefixture.h"
#include "widgets/colors.h"
#include "widgets/focusring.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

#include <random>

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Qt Test runs the private slots as tests in the order they are declared, apart from init, cleanup
// and the _data slots. A helper that is no test must therefore stay out of that section, and a
// _data slot must keep the exact name of its test or the test gets no rows.
class TestTable : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and, for a test with rows, before each row. Changing texts,
    // cards or options in one row thus leaves the next row untouched.
    void init() { Window = NewWindow(); }
    void cleanup() { Window.reset(); }

    void windowSettings();
    void controls_data();
    void controls();
    void tabOrder();
    void menuTree();
    void startUpState();
    void bars();
    void betBoxesTakeAsciiDigitsOnly();
    void resetTable_data();
    void resetTable();
    void resetTableKeepsCardsWithoutClear();
    void cardImageName_data();
    void cardImageName();
    void displayCardReadsTheFileAfresh();
    void picturesReadAfreshAtEveryShow();
    void cardClickOnlyAtHit();
    void clickOnBarKeepsMark();
    void missingPicturesAreReported_data();
    void missingPicturesAreReported();
    void accessibleTable_data();
    void accessibleTable();
    void focusShows();
    void abortEndsTheProgramBeforeTheEventLoop();
    void failureBoxShowsNamesAsSpelt();

private:
    // Owned here from init to cleanup. The pointers that tests take to its widgets are valid only
    // within the same test call.
    std::unique_ptr<TfPoker> Window;
};

void TestTable::windowSettings() {
    QCOMPARE(Window->windowTitle(), QString("Vantrel"));
    QCOMPARE(Window->centralWidget()->size(), QSize(866, 680));
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    // Position is compared only where a program may place its own windows. Elsewhere the test asks
    // that the window made no attempt to do so.
    if (CanPlaceWindows()) {
        // 199, 56 where that fits; the headless screen is 800 x 800, narrower than the window.
        QCOMPARE(Window->pos(), QPoint(0, 56));
    } else {
        // Qt sets WA_Moved when a position has been asked for explicitly. Unset, it shows that the
        // choice of place was left to the window system.
        QVERIFY(!Window->testAttribute(Qt::WA_Moved));
    }
    QCOMPARE(Window->palette().color(QPalette::Window), ColorFromWord(12639424));
    QCOMPARE(Window->font().pixelSize(), 18);
    const Qt::WindowFlags Flags = Window->windowFlags();
    QVERIFY(Flags & Qt::WindowSystemMenuHint);
    QVERIFY(Flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(Flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(Flags & Qt::WindowMaximizeButtonHint));
    // Where the hints cannot keep the maximise button away, a maximise is undone.
    if (!CanPlaceWindows()) {
        // The size is noted before maximising, so that the second QTRY below can tell a full
        // return from one that drops the maximised state but keeps the larger size. Both checks
        // wait, because window states change through events and not within the call.
        const QSize Size = Window->size();
        Window->showMaximized();
        QTRY_VERIFY(!Window->isMaximized());
        QTRY_COMPARE(Window->size(), Size);
    }
}

void TestTable::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels");
    // The value 1 is only a marker for controls that are not line edits. The test looks at base,
    // readOnly and right for a QLineEdit alone, so for labels, cards and the button these columns
    // are fillers.
    QTest::addColumn<uint>("base"); // background colour word, or 1 for none
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("right");
    QTest::newRow("StaticText1") << "StaticText1" << QRect(8, 10, 128, 32) << "Vantrel." << 22 << 1u
                                 << false << false;
    // The rows are not evenly spaced: the steps are 114, 114, 116 and 114 pixels. A formula with
    // one step would miss the last two hands by 2 pixels, so the tops are listed.
    const int Tops[] = {64, 178, 292, 408, 522};
    for (int h = 0; h < 5; ++h) {
        const int T = Tops[h];
        for (int c = 0; c < 5; ++c) {
            const QString Name = QString("imCard%1%2").arg(h).arg(c);
            // Cards stand 88 pixels apart and are 71 wide, which leaves a gap of 17. For imCard43
            // this gives x = 8 + 88 * 3 = 272 and y = 522, the place that the bars test uses as
            // well.
            QTest::newRow(qPrintable(Name))
                << Name << QRect(8 + 88 * c, T, 71, 96) << "" << 18 << 1u << false << false;
        }
        QTest::addRow("laBet%d", h) << QString("laBet%1").arg(h) << QRect(456, T, 29, 25)
                                    << "Bet:" << 18 << 1u << false << false;
        // The three boxes of a hand share one line, 30 pixels below the top of its cards. Of the
        // three only the bet box can be typed in, and only its text is aligned to the right.
        QTest::addRow("edBet%d", h) << QString("edBet%1").arg(h) << QRect(456, T + 30, 60, 31) << ""
                                    << 17 << 32768u << false << true;
        QTest::addRow("edHand%d", h) << QString("edHand%1").arg(h) << QRect(536, T + 30, 156, 31)
                                     << "" << 17 << 32768u << true << false;
        QTest::addRow("edPayOut%d", h)
            << QString("edPayOut%1").arg(h) << QRect(704, T + 30, 156, 31) << "" << 17 << 32768u
            << true << false;
    }
    QTest::newRow("Label10") << "Label10" << QRect(20, 644, 59, 23) << "Balance" << 17 << 1u
                             << false << false;
    QTest::newRow("edBalance") << "edBalance" << QRect(96, 640, 60, 31) << "100" << 17 << 65535u
                               << true << true;
    QTest::newRow("Label11") << "Label11" << QRect(209, 644, 50, 25) << "Payoff" << 18 << 1u
                             << false << false;
    QTest::newRow("edPayoutTotal")
        << "edPayoutTotal" << QRect(272, 640, 60, 31) << "" << 17 << 32768u << true << true;
    QTest::newRow("edBetTotal") << "edBetTotal" << QRect(456, 640, 60, 31) << "" << 17 << 32768u
                                << true << true;
    QTest::newRow("btAction") << "btAction" << QRect(776, 638, 84, 31) << "Deal" << 18 << 1u
                              << false << false;
}

void TestTable::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QFETCH(uint, base);
    QFETCH(bool, readOnly);
    QFETCH(bool, right);
    // Looked up by object name, so a renamed control fails here even if its place and look are
    // unchanged. The parent is compared next because geometry() is relative to it: the expected
    // rectangles hold only for direct children of the central widget.
    auto* Control = Window->findChild<QWidget*>(name);
    QVERIFY(Control != nullptr);
    QCOMPARE(Control->parentWidget(), Window->centralWidget());
    QCOMPARE(Control->geometry(), geometry);
    QCOMPARE(Control->font().pixelSize(), pixels);
    // The kind of control is found by trying the casts in turn, as the rows do not name it. What
    // is neither a line edit nor a label is taken to be a push button, so a row for another kind
    // of widget needs its own branch before the last one.
    if (auto* Box = qobject_cast<QLineEdit*>(Control)) {
        QCOMPARE(Box->text(), text);
        QCOMPARE(Box->isReadOnly(), readOnly);
        QCOMPARE(bool(Box->alignment() & Qt::AlignRight), right);
        QCOMPARE(Box->palette().color(QPalette::Base), ColorFromWord(base));
        // The text colour depends on the background: the box with base 65535, which is edBalance,
        // keeps the application's usual text colour, and the other boxes use the colour of word
        // 16777215.
        QCOMPARE(Box->palette().color(QPalette::Text),
                 base == 65535u ? QApplication::palette().color(QPalette::Text)
                                : ColorFromWord(16777215));
        QVERIFY(Box->maxLength() >= 32767); // written texts are shown whole
    } else if (auto* Label = qobject_cast<QLabel*>(Control)) {
        QCOMPARE(Label->text(), text);
        // A card slot is a QLabel too and comes through this branch. Its text is empty, so the
        // checks of width and font below would say nothing about it.
        if (qobject_cast<TCardImage*>(Control) == nullptr) {
            // The whole caption fits in the given width.
            QVERIFY(QFontMetrics(Label->font()).horizontalAdvance(text) <= geometry.width());
            // A condensed caption shows in a face drawn condensed, not one squeezed by Qt: the
            // package depends on the fonts that have it.
            if (Label->font().stretch() < 100) {
                QVERIFY2(QFontInfo(Label->font()).styleName().contains("Condensed"),
                         "no condensed face of the window's font: is fonts-dejavu-extra there?");
            }
            // Condensed by at most a step more than it needs: two steps wider is too wide.
            QFont Wider = Label->font();
            // A stretch of 97 or more is skipped, since four more would pass 100, the normal
            // width. A caption at 90, for example, is measured again at 94 and must no longer fit
            // its rectangle there.
            if (Wider.stretch() + 4 <= 100) {
                Wider.setStretch(Wider.stretch() + 4);
                QVERIFY(QFontMetrics(Wider).horizontalAdvance(text) > geometry.width());
            }
        }
    } else {
        QCOMPARE(qobject_cast<QPushButton*>(Control)->text(), text);
    }
    // isVisibleTo asks whether the control would show if the window did. isVisible would be false
    // here for each control, because this test never shows the window.
    QVERIFY(Control->isVisibleTo(Window.get()));
}

void TestTable::tabOrder() {
    const QStringList Chain = {"edBet0", "edBet1", "edBet2", "edBet3", "edBet4", "btAction"};
    QWidget* Widget = Window->findChild<QWidget*>("edBet0");
    // Six steps for six names: at i = 6 the index 6 % 6 = 0 expects edBet0 again, which proves
    // that the chain closes after the button.
    for (int i = 1; i <= Chain.size(); ++i) {
        // Skip what Tab skips: widgets without tab focus.
        do {
            // nextInFocusChain walks through widgets of the window whatever their focus policy, so
            // read-only boxes, labels and the like turn up as well. The conditions repeat what the
            // Tab key looks at, and the one on the parent leaves out widgets that lie outside the
            // central widget or deeper inside it.
            Widget = Widget->nextInFocusChain();
        } while (!(Widget->focusPolicy() & Qt::TabFocus) || !Widget->isVisibleTo(Window.get()) ||
                 !Widget->isEnabled() || Widget->parentWidget() != Window->centralWidget());
        QCOMPARE(Widget->objectName(), Chain[i % Chain.size()]);
    }
    const QStringList NoTab = {"StaticText1",   "edHand0",    "edPayOut4", "edBalance",
                               "edPayoutTotal", "edBetTotal", "imCard00"};
    for (const QString& Name : NoTab) {
        QVERIFY2(!(Window->findChild<QWidget*>(Name)->focusPolicy() & Qt::TabFocus),
                 qPrintable(Name));
    }
}

void TestTable::menuTree() {
    QStringList Tree;
    // Turns a menu into lines of text, depth first, so that a single comparison covers order,
    // nesting, captions, names and check marks. It is a std::function because the lambda calls
    // itself for submenus. A failed QVERIFY inside returns from this call only; Qt Test has
    // recorded the failure by then.
    const std::function<void(QMenu*, int)> Walk = [&](QMenu* Menu, int Depth) {
        for (QAction* Item : Menu->actions()) {
            // Two blanks for each level: the titles of the bar are written without any, their
            // items come at depth 1, and the choices under "Number of hands" at depth 2 start with
            // four.
            QString Line = QString(Depth * 2, ' ') + Item->text();
            if (Item->menu() != nullptr) {
                // An entry that opens a submenu is identified by the name of its QMenu, a plain
                // item by the name of its QAction. Only plain items are tested for check marks,
                // shortcuts and groups.
                Line += " (" + Item->menu()->objectName() + ")";
            } else {
                Line += " (" + Item->objectName() + ")";
                Line += Item->isChecked() ? " checked" : "";
                QVERIFY(Item->shortcut().isEmpty());
                QVERIFY(Item->actionGroup() == nullptr);
            }
            QVERIFY(Item->isEnabled());
            QVERIFY(!Item->text().contains('&'));
            Tree << Line;
            if (Item->menu() != nullptr) {
                Walk(Item->menu(), Depth + 1);
            }
        }
    };
    QStringList Bar;
    for (QAction* Item : Window->menuBar()->actions()) {
        // Relies on each title of the bar having a menu: both the name and the walk go through
        // Item->menu() without a test for null.
        Tree << Item->text() + " (" + Item->menu()->objectName() + ")";
        Walk(Item->menu(), 1);
    }
    const QStringList Expected = {
        "Game (mGame)",
        "  New (mGameNew)",
        "  Exit (mGameExit)",
        "Options (mOptions)",
        "  Number of hands (mOptionsHands)",
        "    1 (mOptionsHands1)",
        "    2 (mOptionsHands2)",
        "    3 (mOptionsHands3)",
        "    4 (mOptionsHands4)",
        "    5 (mOptionsHands5) checked",
        "  Default bet (mOptionsBetDefault)",
        "    1 (mOptionsBetDefault1)",
        "    2 (mOptionsBetDefault2)",
        "    3 (mOptionsBetDefault3)",
        "    4 (mOptionsBetDefault4)",
        "    5 (mOptionsBetDefault5)",
        "    None (mOptionsBetDefaultNone) checked",
        "  Use 2 card decks (mOptionsTwoDecks)",
        "  Click to discard (replace) (mOptionsDiscard)",
        "  Enable face-up card (mOptionsFaceUp)",
        "  Enable negative balance (mOptionsCredit)",
        "Help (mHelp)",
        "  Help (mHelpHelp)",
        "  About (mHelpAbout)",
    };
    QCOMPARE(Tree, Expected);
    QCOMPARE(Window->menuBar()->objectName(), QString("mMenu"));
}

void TestTable::startUpState() {
    QCOMPARE(Window->btAction->text(), QString("Deal"));
    QVERIFY(Window->btAction->isEnabled());
    QCOMPARE(Window->edBalance->text(), QString("100"));
    QCOMPARE(Window->Balance, 100);
    QCOMPARE(Window->DeckSize, 52);
    QCOMPARE(Window->NumHands, 5);
    // Here -1 stands for no default bet, which matches the checked "None" entry in the menu and
    // the value that the tests of ResetTable pass for no bet.
    QCOMPARE(Window->DefaultBet, -1);
    // No card has been drawn yet. The first draw moves this to 0, which is what
    // missingPicturesAreReported finds when a deal stops at its first card.
    QCOMPARE(Window->DeckPos, -1);
    QCOMPARE(int(Window->Deck.size()), 52);
    TCardDeck Built;
    BuildDeck(Built, 52);
    // Has to come before the sort below, which destroys the built order that the shuffled deck is
    // compared with.
    QVERIFY(Window->Deck != Built); // shuffled
    // Sorting both decks by suit and then value takes the order out of the comparison. They are
    // then equal only if the shuffled deck holds the same cards the same number of times, so a
    // lost or doubled card shows up.
    std::sort(Built.begin(), Built.end(), [](TCard a, TCard b) {
        return std::pair(a.Suit, a.Value) < std::pair(b.Suit, b.Value);
    });
    TCardDeck Sorted = Window->Deck;
    std::sort(Sorted.begin(), Sorted.end(), [](TCard a, TCard b) {
        return std::pair(a.Suit, a.Value) < std::pair(b.Suit, b.Value);
    });
    QVERIFY(Sorted == Built);
    for (size_t h = 0; h < 5; ++h) {
        QVERIFY(Window->laBets[h]->isVisibleTo(Window.get()));
        for (QLineEdit* Box : {Window->edBets[h], Window->edHands[h], Window->edPayOuts[h]}) {
            QVERIFY(Box->isVisibleTo(Window.get()));
            QVERIFY(Box->text().isEmpty());
        }
        for (size_t c = 0; c < 5; ++c) {
            QVERIFY(Window->imCards[h][c]->pixmap().isNull());
            QVERIFY(!Window->Hands[h][c].FaceUp);
            for (TShape* Bar : Window->shBorders[h][c]) {
                // isHidden reads the bar's own state. isVisible would be false for each bar as
                // long as the window is not shown and would prove nothing.
                QVERIFY(Bar->isHidden());
            }
        }
    }
    QVERIFY(Window->edBetTotal->text().isEmpty());
    QVERIFY(Window->edPayoutTotal->text().isEmpty());
    QVERIFY(Window->mOptionsCredit->isEnabled());
}

void TestTable::bars() {
    // Created in the order h, c, k after the layout: above every card, the last on top.
    const QObjectList Children = Window->centralWidget()->children();
    // Start value below each real index. indexOf gives -1 for a bar that is not a child of the
    // central widget, and -1 is not greater than Previous, so a missing bar fails as well as one
    // out of order.
    qsizetype Previous = -1;
    for (size_t h = 0; h < 5; ++h) {
        for (size_t c = 0; c < 5; ++c) {
            const QRect Card = Window->imCards[h][c]->geometry();
            // The order of k is top, bottom, left, right. The bars are 4 pixels thick and lie
            // inside the 71 x 96 card, hence the offsets 96 - 4 = 92 for the bottom one and 71 - 4
            // = 67 for the right one.
            const QRect Expected[4] = {{Card.left(), Card.top(), 71, 4},
                                       {Card.left(), Card.top() + 92, 71, 4},
                                       {Card.left(), Card.top(), 4, 96},
                                       {Card.left() + 67, Card.top(), 4, 96}};
            for (size_t k = 0; k < 4; ++k) {
                TShape* Bar = Window->shBorders[h][c][k];
                QCOMPARE(Bar->geometry(), Expected[k]);
                QCOMPARE(Bar->BrushColor(), ColorFromWord(65280));
                QCOMPARE(Bar->PenColor(), ColorFromWord(65280));
                // Qt keeps the children of a widget in stacking order, later ones above earlier
                // ones. The index therefore says both when a bar was created and what it covers.
                const qsizetype Index = Children.indexOf(Bar);
                QVERIFY(Index > Previous);
                QVERIFY(Index > Children.indexOf(Window->imCards[h][c]));
                Previous = Index;
            }
        }
    }
    // imCard43 sits at 272, 522: its right bar at 339, 522, its bottom bar at 272, 614.
    QCOMPARE(Window->shBorders[4][3][3]->geometry(), QRect(339, 522, 4, 96));
    QCOMPARE(Window->shBorders[4][3][1]->geometry(), QRect(272, 614, 71, 4));
}

void TestTable::betBoxesTakeAsciiDigitsOnly() {
    Window->show();
    // setFocus gives the keyboard focus only within an active window, so the test waits for that
    // before it types.
    QVERIFY(WaitActive(Window.get()));
    QLineEdit* Box = Window->edBet2;
    Box->setFocus();
    // The letters, the minus sign and the blank are dropped one by one. Of the digits, 1, 2, 3 and
    // 4 get in, and 5, 6 and 7 are refused because the box then holds four. The limit applies to
    // typing and is not the box's maxLength, which the controls test requires to be at least
    // 32767.
    QTest::keyClicks(Box, "1a-2 x34567");
    QCOMPARE(Box->text(), QString("1234"));
    Box->clear();
    // Other scripts' digits (Arabic-Indic three, fullwidth five) are refused too.
    for (const QString& Digit : {QString(QChar(0x0663)), QString(QChar(0xFF15))}) {
        // The event is built by hand because QTest::keyClicks turns its text into Latin-1
        // characters, and these digits have none. The key code says nothing, so the box has to
        // decide by the text of the event.
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Digit);
        QApplication::sendEvent(Box, &Press);
    }
    QCOMPARE(Box->text(), QString(""));
    // The program's own texts are shown whole, of any length and sign.
    Window->edPayoutTotal->setText("20000");
    Window->edBalance->setText("-45");
    QCOMPARE(Window->edPayoutTotal->text(), QString("20000"));
    QCOMPARE(Window->edBalance->text(), QString("-45"));
}

void TestTable::resetTable_data() {
    // The expected total is hands times bet, 5 * 3 = 15 in the second row. A bet of -1 means no
    // bet, and the total is then an empty text and not "0".
    QTest::addColumn<int>("hands");
    QTest::addColumn<int>("bet");
    QTest::addColumn<QString>("total");
    QTest::newRow("1 hand, bet 5") << 1 << 5 << "5";
    QTest::newRow("5 hands, bet 3") << 5 << 3 << "15";
    QTest::newRow("3 hands, bet 4") << 3 << 4 << "12";
    QTest::newRow("2 hands, no bet") << 2 << -1 << "";
    QTest::newRow("5 hands, no bet") << 5 << -1 << "";
}

void TestTable::resetTable() {
    QFETCH(int, hands);
    QFETCH(int, bet);
    QFETCH(QString, total);
    // DisplayCard finds its pictures in the folder this object prepares, so it is declared before
    // the first card is displayed and lives to the end of the test.
    TPictureFolder Pictures;
    TfPoker& W = *Window;
    // Fills all five hands with the remains of a finished round: texts, face-up cards with
    // pictures, and visible bars. Without them an empty table after ResetTable would prove
    // nothing.
    for (size_t h = 0; h < 5; ++h) {
        W.edBets[h]->setText("7");
        W.edHands[h]->setText("Pair");
        W.edPayOuts[h]->setText("Wins 1 x 1");
        for (size_t c = 0; c < 5; ++c) {
            W.Hands[h][c] = THandCard{2, 9, true};
            DisplayCard(int(h), int(c), W.Hands, W.imCards);
            for (TShape* Bar : W.shBorders[h][c]) {
                Bar->show();
            }
        }
    }
    W.edBetTotal->setText("35");
    W.edPayoutTotal->setText("12");
    // The last three arguments are the number of hands, the default bet and whether the cards are
    // cleared. With true the pictures and the FaceUp flags go; resetTableKeepsCardsWithoutClear
    // passes false.
    ResetTable(W.Hands, W.imCards, W.edBets, W.edHands, W.edPayOuts, W.laBets, W.shBorders,
               W.edBetTotal, W.edPayoutTotal, hands, bet, true);
    QCOMPARE(W.edBetTotal->text(), total);
    QCOMPARE(W.edPayoutTotal->text(), QString(""));
    for (size_t h = 0; h < 5; ++h) {
        // Hands are taken from the top: with 3 hands, rows 0 to 2 are in play and rows 3 and 4
        // lose their label and boxes. Those hidden boxes must be emptied too, or old texts would
        // come back when more hands are chosen.
        const bool InPlay = int(h) < hands;
        QCOMPARE(W.laBets[h]->isVisibleTo(&W), InPlay);
        QCOMPARE(W.edBets[h]->isVisibleTo(&W), InPlay);
        QCOMPARE(W.edHands[h]->isVisibleTo(&W), InPlay);
        QCOMPARE(W.edPayOuts[h]->isVisibleTo(&W), InPlay);
        QCOMPARE(W.edBets[h]->text(), InPlay && bet != -1 ? QString::number(bet) : QString(""));
        QCOMPARE(W.edHands[h]->text(), QString(""));
        QCOMPARE(W.edPayOuts[h]->text(), QString(""));
        for (size_t c = 0; c < 5; ++c) {
            QVERIFY(W.imCards[h][c]->isVisibleTo(&W)); // images stay, empty
            QCOMPARE(Shown(W.imCards[h][c]), 0);
            QVERIFY(!W.Hands[h][c].FaceUp);
            QCOMPARE(W.Hands[h][c].Value, 9); // the cards themselves are untouched
            for (TShape* Bar : W.shBorders[h][c]) {
                QVERIFY(Bar->isHidden());
            }
        }
    }
}

void TestTable::resetTableKeepsCardsWithoutClear() {
    TPictureFolder Pictures;
    TfPoker& W = *Window;
    // One face-up and one face-down card, since both kinds of picture have to survive. The ace of
    // suit 1 is picture 114, and the back is 155 for any card.
    W.Hands[1][3] = THandCard{1, 14, true};
    DisplayCard(1, 3, W.Hands, W.imCards);
    W.Hands[0][0] = THandCard{0, 5, false};
    DisplayCard(0, 0, W.Hands, W.imCards);
    W.shBorders[1][3][0]->show();
    W.edBets[0]->setText("3");
    ResetTable(W.Hands, W.imCards, W.edBets, W.edHands, W.edPayOuts, W.laBets, W.shBorders,
               W.edBetTotal, W.edPayoutTotal, 5, -1, false);
    QCOMPARE(Shown(W.imCards[1][3]), 114);
    QCOMPARE(Shown(W.imCards[0][0]), 155);
    QVERIFY(W.Hands[1][3].FaceUp);
    // Marks and bet texts are cleared whatever the last argument is; it governs only the cards.
    QVERIFY(W.shBorders[1][3][0]->isHidden());
    QCOMPARE(W.edBets[0]->text(), QString(""));
}

void TestTable::cardImageName_data() {
    QTest::addColumn<int>("suit");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // Each suit takes 13 numbers in a row and starts with its ace, although the ace has the
    // highest value, 14. For the values 2 to 13 the number is 100 + 13 * suit + value, so the ten
    // of suit 2 is 100 + 26 + 10 = 136. The ace is 101 + 13 * suit, which makes the ace of suit 3
    // number 140.
    QTest::newRow("ace of suit 0") << 0 << 14 << "101.png";
    QTest::newRow("two of suit 0") << 0 << 2 << "102.png";
    QTest::newRow("king of suit 0") << 0 << 13 << "113.png";
    QTest::newRow("ace of suit 1") << 1 << 14 << "114.png";
    QTest::newRow("two of suit 1") << 1 << 2 << "115.png";
    QTest::newRow("ten of suit 1") << 1 << 10 << "123.png";
    QTest::newRow("king of suit 1") << 1 << 13 << "126.png";
    QTest::newRow("ten of suit 2") << 2 << 10 << "136.png";
    QTest::newRow("jack of suit 2") << 2 << 11 << "137.png";
    QTest::newRow("ace of suit 3") << 3 << 14 << "140.png";
    QTest::newRow("king of suit 3") << 3 << 13 << "152.png";
}

void TestTable::cardImageName() {
    QFETCH(int, suit);
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(CardImageName(TCard{suit, value}), name);
}

void TestTable::displayCardReadsTheFileAfresh() {
    TPictureFolder Pictures;
    TfPoker& W = *Window;
    W.Hands[2][4] = THandCard{3, 13, false};
    DisplayCard(2, 4, W.Hands, W.imCards);
    QCOMPARE(Shown(W.imCards[2][4]), 155); // face down shows the back, whatever the card
    // Turning the card over in Hands is only half of the step: the slot gets its new picture from
    // the call of DisplayCard that follows.
    W.Hands[2][4].FaceUp = true;
    DisplayCard(2, 4, W.Hands, W.imCards);
    QCOMPARE(Shown(W.imCards[2][4]), 152);
    QCOMPARE(W.imCards[2][4]->pixmap().size(), QSize(71, 96));
    // Read afresh: the same path with new contents shows the new picture.
    QImage Other(71, 96, QImage::Format_RGB32);
    // The red part of the colour is the number that Shown reports, so this plain picture counts as
    // 7. No real card has that number, and a remembered 152 cannot be mistaken for it.
    Other.fill(QColor(7, 40, 40));
    QVERIFY(Other.save(Pictures.Path("cmagedeck/152.png"), "PNG"));
    DisplayCard(2, 4, W.Hands, W.imCards);
    QCOMPARE(Shown(W.imCards[2][4]), 7);
}

namespace {

// All the bytes this process has read so far.
qint64 BytesRead() {
    // The rchar line counts what read calls have handed to the process, also when the system
    // served it from its cache. A second read of the same file thus counts in full, which the
    // comparison of the two rounds below depends on.
    QFile Io("/proc/self/io");
    if (!Io.open(QIODevice::ReadOnly)) {
        qFatal("no /proc/self/io");
    }
    const QByteArray Text = Io.readAll();
    const qsizetype At = Text.indexOf("rchar: ");
    // Skips the seven characters of "rchar: " and takes the digits up to the end of the line. For
    // "rchar: 5120" at the start of the text the newline is at 11, and 11 - 0 - 7 = 4 digits are
    // taken.
    return Text.mid(At + 7, Text.indexOf('\n', At) - At - 7).toLongLong();
}

} // namespace

// Nothing is remembered: every show reads the file again, and only what it needs.
void TestTable::picturesReadAfreshAtEveryShow() {
    TPictureFolder Pictures;
    TfPoker& W = *Window;
    // A picture of 2.5 MB whose rows on view take 123 KB of it: noise, but for the pixel that
    // tells the card.
    QImage Noise(320, 2000, QImage::Format_RGB32);
    // The fixed seed gives the same picture in each run. Noise hardly compresses, so the file
    // stays about as large as its pixels, and the number of bytes read tells how many rows were
    // fetched.
    std::mt19937 Random(7);
    for (int y = 0; y < Noise.height(); ++y) {
        for (int x = 0; x < Noise.width(); ++x) {
            Noise.setPixel(x, y, Random() | 0xff000000);
        }
    }
    // Set after the loop, which would otherwise write noise over it. The point is the middle of a
    // 71 x 96 card.
    Noise.setPixel(35, 48, qRgb(152, 40, 40));
    QVERIFY(Noise.save(Pictures.Path("cmagedeck/152.png"), "PNG"));
    DamagePicture(Pictures, "cmagedeck/151.png", "zTXt bomb, no data");
    DamagePicture(Pictures, "cmagedeck/150.png", "near the size limit");
    const QString Bad = "Unable to load picture \"cmagedeck/151.png\": The file ends too early";
    // What one show of the card in slot 0 of hand 0 reads, and the failure it reports.
    const auto Show = [&](int Value, int& Number, QString& Failure) {
        W.Hands[0][0] = THandCard{3, Value, true};
        const qint64 Before = BytesRead();
        try {
            DisplayCard(0, 0, W.Hands, W.imCards);
            Failure.clear();
        } catch (const std::runtime_error& Error) {
            Failure = QString::fromUtf8(Error.what());
        }
        Number = Shown(W.imCard00);
        return BytesRead() - Before;
    };
    int Number = 0;
    QString Failure;
    // The second round repeats the first exactly. If a picture or a failure were kept from the
    // first one, the byte counts of the second would fall below their lower bounds.
    for (int Time = 0; Time < 2; ++Time) {
        const qint64 Rows = Show(13, Number, Failure);
        // The 96 rows on view hold 96 * 320 * 4 = 122,880 bytes in this format, all 2000 rows
        // 2,560,000. The bounds separate the two: too few bytes mean a remembered picture, too
        // many mean that the whole file was read.
        QVERIFY2(Rows > 100 * 1000 && Rows < 1000 * 1000, qPrintable(QString::number(Rows)));
        QCOMPARE(Number, 152);
        QVERIFY(Failure.isEmpty());
        // A failure, the same: its 300 chunks are read again.
        QVERIFY(Show(12, Number, Failure) > 2 * 1000 * 1000);
        QCOMPARE(Failure, Bad);
        // A failed show leaves the slot empty. The picture 152 shown just before must not remain,
        // or the table would display a card that is not in the hand.
        QCOMPARE(Number, 0);
        // A chunk the picture does not need is passed over unread.
        QVERIFY(Show(11, Number, Failure) < 1024 * 1024);
        QCOMPARE(Number, 150);
    }
    // Written anew, in place or replaced, each shows its new content at once.
    QImage Other(71, 96, QImage::Format_RGB32);
    Other.fill(QColor(7, 40, 40));
    QVERIFY(Other.save(Pictures.Path("cmagedeck/151.png"), "PNG"));
    Show(12, Number, Failure);
    QCOMPARE(Number, 7);
    QVERIFY(Failure.isEmpty());
    // QFile::copy does not write over an existing file, so the old one goes first. The path then
    // leads to a different file, while the save above put new content under the old name.
    QVERIFY(QFile::remove(Pictures.Path("cmagedeck/152.png")));
    QVERIFY(QFile::copy(Pictures.Path("cmagedeck/101.png"), Pictures.Path("cmagedeck/152.png")));
    Show(13, Number, Failure);
    // The hand still says king of suit 3, yet the slot shows 101: the number comes from the
    // content of the file and not from the card.
    QCOMPARE(Number, 101);
}

void TestTable::cardClickOnlyAtHit() {
    TfPoker& W = *Window;
    // A click toggles the mark by the bars' own state, also before the window is first shown.
    W.btAction->setText("Hit");
    W.imCard12Click();
    QVERIFY(W.imCard12->Marked());
    W.imCard12Click();
    QVERIFY(!W.imCard12->Marked());
    QVERIFY(W.shBorders[1][2][3]->isHidden());
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));
    // A screen reader's action on the card is a click.
    const auto Toggle = [&W] {
        QAccessible::queryAccessibleInterface(W.imCard12)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
    };
    // The caption has to match exactly, including case and blanks. Each one is tried by mouse, by
    // a direct call of the handler and by the accessible action. Three toggles are an odd number,
    // so if all of them got through, the mark would be on at the check.
    for (const char* Caption : {"Deal", "Bet", "Hit ", "hit"}) {
        W.btAction->setText(Caption);
        QTest::mouseClick(W.imCard12, Qt::LeftButton, {}, QPoint(35, 48));
        W.imCard12Click();
        Toggle();
        QVERIFY2(W.shBorders[1][2][0]->isHidden(), Caption);
    }
    W.btAction->setText("Hit");
    // The middle of the card, which stays free when the bars are up. The clicks that take the mark
    // away again can therefore use the same point.
    QTest::mouseClick(W.imCard12, Qt::LeftButton, {}, QPoint(35, 48));
    for (TShape* Bar : W.shBorders[1][2]) {
        QVERIFY(Bar->isVisible());
    }
    QTest::mouseClick(W.imCard12, Qt::RightButton, {}, QPoint(35, 48));
    QVERIFY(W.shBorders[1][2][0]->isVisible()); // only the left button clicks
    QTest::mouseClick(W.imCard12, Qt::LeftButton, {}, QPoint(35, 48));
    for (TShape* Bar : W.shBorders[1][2]) {
        QVERIFY(Bar->isHidden());
    }
    Toggle();
    for (TShape* Bar : W.shBorders[1][2]) {
        QVERIFY(Bar->isVisible());
    }
    Toggle();
    QVERIFY(W.shBorders[1][2][0]->isHidden());
    // A slot of a hand out of play marks just the same.
    W.NumHands = 3;
    W.imCard40Click();
    QVERIFY(W.shBorders[4][0][3]->isVisible());
}

void TestTable::clickOnBarKeepsMark() {
    TfPoker& W = *Window;
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));
    W.btAction->setText("Hit");
    QWidget* Central = W.centralWidget();
    const QPoint Corner = W.imCard31->geometry().topLeft();
    // childAt passes over hidden widgets. While the bars are hidden, the point near the corner
    // belongs to the card itself, and the click marks it.
    QTest::mouseClick(Central->childAt(Corner + QPoint(2, 2)), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(W.shBorders[3][1][0]->isVisible());
    // The bars now lie above the card: a click on one reaches the bar and changes nothing.
    for (const QPoint& Offset : {QPoint(2, 2), QPoint(35, 94), QPoint(1, 50), QPoint(69, 50)}) {
        QWidget* Target = Central->childAt(Corner + Offset);
        QVERIFY(qobject_cast<TShape*>(Target) != nullptr);
        // The click is sent to whatever lies under the point, in that widget's own coordinates.
        // The bars are children of the central widget and not of the card, so a click that a bar
        // ignores goes on to the central widget and never to the card.
        QTest::mouseClick(Target, Qt::LeftButton, {}, Target->mapFrom(Central, Corner + Offset));
        QVERIFY(W.shBorders[3][1][0]->isVisible());
    }
    QTest::mouseClick(Central->childAt(Corner + QPoint(35, 48)), Qt::LeftButton, {},
                      QPoint(35, 48));
    QVERIFY(W.shBorders[3][1][0]->isHidden());
}

void TestTable::missingPicturesAreReported_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no folder") << "folder"
                               << "No such file or directory";
    QTest::newRow("no file") << "file"
                             << "No such file or directory";
    QTest::newRow("not a PNG") << "text"
                               << "This is not a PNG picture";
    QTest::newRow("truncated") << "truncated"
                               << "The file ends too early";
}

void TestTable::missingPicturesAreReported() {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    // False leaves the folder without pictures; the other rows start from a full one and damage
    // the back alone.
    TPictureFolder Pictures(damage != "folder");
    const QString Back = Pictures.Path("cmagedeck/155.png");
    if (damage == "file") {
        QFile::remove(Back);
    } else if (damage == "text") {
        QFile File(Back);
        QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("this is no picture\n");
    } else if (damage == "truncated") {
        QFile File(Back);
        QVERIFY(File.open(QIODevice::ReadWrite));
        // Half a file still begins like a proper PNG, so the failure comes from the missing rest
        // and not from the check of the file type.
        File.resize(File.size() / 2);
    }
    TfPoker& W = *Window;
    W.mGameNew->trigger(); // a new game reads no picture
    QCOMPARE(W.edBalance->text(), QString("100"));
    // Face down, so that the damaged back is the picture needed. A face-up card would ask for
    // 102.png, which is intact in the rows that have a folder.
    W.Hands[0][0] = THandCard{0, 2, false};
    QString Message;
    try {
        DisplayCard(0, 0, W.Hands, W.imCards);
    } catch (const std::exception& Error) {
        Message = QString::fromUtf8(Error.what());
    }
    QVERIFY2(Message.contains("\"cmagedeck/155.png\""), qPrintable(Message));
    QVERIFY2(Message.contains(reason), qPrintable(Message));
    QVERIFY(W.imCards[0][0]->pixmap().isNull());

    // From the button: the error box names the file, the deal stops at the first card,
    // and the program goes on.
    W.show();
    // Has to exist before the click. The error box comes up within the handling of the click, and
    // mouseClick returns only after the box has been closed.
    TBoxCloser Closer;
    QTest::mouseClick(W.btAction, Qt::LeftButton);
    QCOMPARE(Closer.Seen.size(), 1);
    QCOMPARE(Closer.Seen[0].Title, QString("Vantrel"));
    QCOMPARE(Closer.Seen[0].Icon, QMessageBox::Critical);
    QVERIFY(Closer.Seen[0].Text.contains("cmagedeck/155.png"));
    // Exactly one card was drawn: the failure at its picture stopped the deal before the second.
    // The caption stays at "Deal", so the round did not move on to betting.
    QCOMPARE(W.DeckPos, 0);
    QCOMPARE(W.btAction->text(), QString("Deal"));
    QVERIFY(W.isVisible());
    QVERIFY(W.btAction->isEnabled());
}

void TestTable::accessibleTable_data() {
    QTest::addColumn<int>("steps"); // of Deal, Bet, key 3 in hand 2's bet box, Hit
    // Whether the option for a face-up card is switched on. It turns up the first card of each
    // hand at the deal, which are the indices 0 and 5 in the list of ten.
    QTest::addColumn<bool>("faceUp");
    QTest::addColumn<QString>("broken");        // a face picture that cannot be read, or none
    QTest::addColumn<QStringList>("shows");     // what hands 1 and 2 show, card by card
    QTest::addColumn<int>("marked");            // the one checked slot, h * 5 + c, or -1
    QTest::addColumn<QStringList>("described"); // hands 1 and 2 as their bet boxes describe them
    // The first ten cards of the stacked deck in accessibleTable. They go out hand by hand, five
    // to hand 1 and then five to hand 2, not one to each in turn.
    const QStringList Dealt = {
        "2 of suit 0",    "4 of suit 1",     "6 of suit 2",    "8 of suit 3",   "10 of suit 0",
        "jack of suit 1", "queen of suit 2", "king of suit 3", "ace of suit 0", "9 of suit 2"};
    QStringList FirstUp(10, "face down");
    FirstUp[0] = "2 of suit 0";
    FirstUp[5] = "jack of suit 1";
    QStringList Broken = Dealt;
    // Picture 138 is the queen of suit 2, as 100 + 13 * 2 + 12 = 138. She is the second card of
    // hand 2, so her index is 1 * 5 + 1 = 6.
    Broken[6] = "empty";
    const QString Hand1 = "2 of suit 0, 4 of suit 1, 6 of suit 2, 8 of suit 3, 10 of suit 0";
    const QString Hand2 =
        "jack of suit 1, queen of suit 2, king of suit 3, ace of suit 0, 9 of suit 2";
    QTest::newRow("before the first deal")
        << 0 << false << "" << QStringList(10, "empty") << -1 << QStringList(2, "all five empty");
    QTest::newRow("Deal") << 1 << false << "" << QStringList(10, "face down") << -1
                          << QStringList(2, "all five face down");
    QTest::newRow("Deal, first card face up")
        << 1 << true << "" << FirstUp << -1
        << QStringList{"2 of suit 0, face down, face down, face down, face down",
                       "jack of suit 1, face down, face down, face down, face down"};
    QTest::newRow("Bet") << 2 << false << "" << Dealt << -1 << QStringList{Hand1, Hand2};
    // Key 3 in the bet box of hand 2 marks its third card: h = 1 and c = 2 give 1 * 5 + 2 = 7, the
    // king of suit 3.
    QTest::newRow("a card marked by key")
        << 3 << false << "" << Dealt << 7
        << QStringList{Hand1, "jack of suit 1, queen of suit 2, king of suit 3 marked, ace of suit "
                              "0, 9 of suit 2"};
    // The marked king stays in its place and the nine other cards are replaced, so a mark here
    // means keep. The marks are gone afterwards, and the result of each hand is added to its
    // description.
    QTest::newRow("Hit")
        << 4 << false << ""
        << QStringList{"3 of suit 2",    "5 of suit 3",  "7 of suit 0",    "ace of suit 1",
                       "king of suit 0", "10 of suit 2", "jack of suit 3", "king of suit 3",
                       "4 of suit 3",    "5 of suit 1"}
        << -1
        << QStringList{
               "3 of suit 2, 5 of suit 3, 7 of suit 0, ace of suit 1, king of suit 0. Nothing",
               "10 of suit 2, jack of suit 3, king of suit 3, 4 of suit 3, 5 of suit 1. Nothing"};
    // A picture that cannot be read at Bet empties its own slot only; the cards after it are still
    // turned up. This differs from the deal, which stops at the first failure.
    QTest::newRow("a picture failed at Bet")
        << 2 << false << "138.png" << Broken << -1
        << QStringList{Hand1, "jack of suit 1, empty, king of suit 3, ace of suit 0, 9 of suit 2"};
}

void TestTable::accessibleTable() {
    QFETCH(int, steps);
    QFETCH(bool, faceUp);
    QFETCH(QString, broken);
    QFETCH(QStringList, shows);
    QFETCH(int, marked);
    QFETCH(QStringList, described);
    TPictureFolder Pictures;
    TfPoker& W = *Window;
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));
    W.mOptionsHands2->trigger();
    if (faceUp) {
        W.mOptionsFaceUp->trigger();
    }
    // Each card is written as value and suit, T0 being the ten of suit 0. Nineteen cards are
    // needed: ten for the deal, then 32 to K0 for the five of hand 1, and T2, J3, 43 and 51 for
    // the four that hand 2 exchanges.
    StackDeck(W, Cards("20 41 62 83 T0 J1 Q2 K3 A0 92 32 53 70 A1 K0 T2 J3 43 51"));
    if (!broken.isEmpty()) {
        DamagePicture(Pictures, "cmagedeck/" + broken, "missing");
    }
    TBoxCloser Closer;
    for (int Step = 1; Step <= steps; ++Step) {
        // The steps build on one another, so a row with 4 steps also goes through 1 to 3. Step 3
        // is a key press; the others click the one button, whose caption moves from Deal to Bet to
        // Hit.
        if (Step == 3) {
            QTest::keyClick(W.edBet1, Qt::Key_3);
        } else {
            QTest::mouseClick(W.btAction, Qt::LeftButton);
        }
        // The bets are typed after the deal and before the second click, which takes them.
        if (Step == 1) {
            QTest::keyClicks(W.edBet0, "1");
            QTest::keyClicks(W.edBet1, "1");
        }
    }
    // One box for the one broken picture, none in the other rows.
    QCOMPARE(Closer.Seen.size(), broken.isEmpty() ? 0 : 1);

    for (int h = 0; h < 5; ++h) {
        for (int c = 0; c < 5; ++c) {
            QAccessibleInterface* Slot =
                QAccessible::queryAccessibleInterface(W.imCards[size_t(h)][size_t(c)]);
            QVERIFY(Slot != nullptr);
            const int Index = h * 5 + c;
            // The rows describe the ten slots of the two hands in play. The fifteen slots of hands
            // 3 to 5 have to call themselves empty at each step.
            const QString Shows = Index < 10 ? shows[Index] : "empty";
            QCOMPARE(Slot->text(QAccessible::Name),
                     QString("Hand %1, card %2: %3").arg(h + 1).arg(c + 1).arg(Shows));
            QCOMPARE(Slot->role(), QAccessible::CheckBox);
            QVERIFY(Slot->state().checkable);
            // A card takes no keyboard focus. From the keyboard it is marked through the bet box
            // of its hand, and that box also carries the description of the cards.
            QVERIFY(!Slot->state().focusable);
            QCOMPARE(bool(Slot->state().checked), Index == marked);
            QCOMPARE(Slot->actionInterface()->actionNames(),
                     QStringList{QAccessibleActionInterface::toggleAction()});
        }
    }
    // Each bet box describes its hand; those of the hands out of play hold nothing.
    for (size_t h = 0; h < 5; ++h) {
        QCOMPARE(QAccessible::queryAccessibleInterface(W.edBets[h])->text(QAccessible::Description),
                 h < 2 ? described[int(h)] : QString("all five empty"));
    }
    // The boxes: named by what they hold, their values their texts.
    QList<std::pair<QLineEdit*, QString>> Boxes = {
        {W.edBetTotal, "Total bet"}, {W.edPayoutTotal, "Total payout"}, {W.edBalance, "Balance"}};
    for (size_t h = 0; h < 5; ++h) {
        const QString Hand = QString::number(h + 1);
        Boxes.append({{W.edBets[h], "Bet, hand " + Hand},
                      {W.edHands[h], "Result, hand " + Hand},
                      {W.edPayOuts[h], "Payout, hand " + Hand}});
    }
    for (const auto& [Box, Name] : Boxes) {
        QAccessibleInterface* Text = QAccessible::queryAccessibleInterface(Box);
        QCOMPARE(Text->text(QAccessible::Name), Name);
        QCOMPARE(Text->text(QAccessible::Value), Box->text());
    }
    // Still "1" after step 3: the key 3 marked a card and was not added to the bet. The digit keys
    // thus change their meaning once the bets are placed.
    QCOMPARE(W.edBet1->text(), steps >= 1 ? QString("1") : QString());
}

namespace {

// The contrast ratio of two colours by their relative luminance.
double Contrast(QColor A, QColor B) {
    // Each colour part is first turned from its stored, curved scale into a linear one, then the
    // three are weighted; the weights add up to 1. Luminance therefore runs from 0 for black to 1
    // for white.
    const auto Luminance = [](QColor C) {
        const auto Linear = [](double V) {
            return V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * Linear(C.redF()) + 0.7152 * Linear(C.greenF()) + 0.0722 * Linear(C.blueF());
    };
    const double L1 = Luminance(A), L2 = Luminance(B);
    // The lighter colour goes on top, so the order of the arguments does not matter. The result
    // runs from 1 for equal colours to (1 + 0.05) / (0 + 0.05) = 21 for black and white, and the
    // added 0.05 keeps the divisor above zero.
    return (std::max(L1, L2) + 0.05) / (std::min(L1, L2) + 0.05);
}

} // namespace

// The keyboard focus always shows: a ring at least 2 pixels wide around the focused bet box
// or button that stands out 3:1 from the colours on both sides of it, and a highlighted menu
// title while the menu bar holds the keyboard; Escape or a click on the table gives the focus
// back.
void TestTable::focusShows() {
    TfPoker& W = *Window;
    W.show();
    QVERIFY(WaitActive(&W));
    auto* Ring = W.centralWidget()->findChild<TFocusRing*>();
    QVERIFY(Ring != nullptr);
    QVERIFY(TFocusRing::Width >= 2);
    W.edBet0->setFocus();
    // The list has to follow the tab order, because the Tab at the end of each round is what moves
    // the focus to the next target. After the button the focus is back at edBet0.
    for (QWidget* Target : std::initializer_list<QWidget*>{W.edBet0, W.edBet1, W.edBet2, W.edBet3,
                                                           W.edBet4, W.btAction}) {
        QCOMPARE(QApplication::focusWidget(), Target);
        QVERIFY(Ring->isVisible());
        const QRect Box = Target->geometry();
        QCOMPARE(Ring->geometry(), Box.adjusted(-TFocusRing::Width, -TFocusRing::Width,
                                                TFocusRing::Width, TFocusRing::Width));
        // The central widget is the parent of both target and ring, so their geometry can be used
        // directly as positions in the picture.
        const QImage Shot = W.centralWidget()->grab().toImage();
        // Along the left edge, halfway down: the table, the ring, the target's own edge.
        const int y = Box.center().y();
        const QColor Outside = Shot.pixelColor(Box.left() - TFocusRing::Width - 1, y);
        const QColor Inside = Shot.pixelColor(Box.left(), y);
        // Checks each pixel across the ring. With a Width of 2 and edBet0 at x = 456, the ring
        // covers 454 and 455, Outside is taken at 453 and Inside at 456.
        for (int x = Box.left() - TFocusRing::Width; x < Box.left(); ++x) {
            const QColor Drawn = Shot.pixelColor(x, y);
            QVERIFY2(Contrast(Drawn, Outside) >= 3 && Contrast(Drawn, Inside) >= 3,
                     qPrintable(Target->objectName()));
        }
        QTest::keyClick(Target, Qt::Key_Tab);
    }

    // The menu bar takes the keyboard; its first title is drawn as an open menu's title.
    W.edBet2->setFocus();
    const QRect Title = W.mMenu->actionGeometry(W.mMenu->actions().first());
    // Taken before Alt is pressed, as the look to compare with both while the bar holds the
    // keyboard and under the mouse.
    const QImage Plain = W.mMenu->grab(Title).toImage();
    QTest::keyClick(W.edBet2, Qt::Key_Alt);
    QTRY_VERIFY(W.mMenu->hasFocus());
    QVERIFY(Ring->isHidden());
    const QImage Held = W.mMenu->grab(Title).toImage();
    QVERIFY(Held != Plain);
    // Two pixels in from the left edge at half height, where the background of the title is drawn
    // and not its caption.
    QVERIFY(Held.pixelColor(2, Title.height() / 2) ==
            W.mMenu->palette().color(QPalette::Highlight));
    QTest::keyClick(W.mMenu, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), W.edBet2);
    QVERIFY(Ring->isVisible());

    QTest::keyClick(W.edBet2, Qt::Key_Alt);
    QTRY_VERIFY(W.mMenu->hasFocus());
    // This point is free table: the first row of cards begins at y = 64, and the heading ends at x
    // = 136. The click therefore reaches no control that could take the focus itself.
    QTest::mouseClick(W.centralWidget(), Qt::LeftButton, {}, QPoint(300, 40));
    QCOMPARE(QApplication::focusWidget(), W.edBet2);
    // A title under the mouse alone looks as it did.
    QMouseEvent Hover(QEvent::MouseMove, Title.center(), W.mMenu->mapToGlobal(Title.center()),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W.mMenu, &Hover);
    // Makes sure that the made-up mouse move really made the title the active one. Without that
    // the comparison of pictures below would pass without testing anything.
    QCOMPARE(W.mMenu->activeAction(), W.mMenu->actions().first());
    QCOMPARE(W.mMenu->grab(Title).toImage(), Plain);
}

void TestTable::abortEndsTheProgramBeforeTheEventLoop() {
    // As during start-up: no event loop runs when the box comes up.
    TBoxCloser Closer(QMessageBox::Abort);
    ReportFailure(Window.get(), "Unable to open file");
    QCOMPARE(Closer.Seen.size(), 1);
    QCOMPARE(Closer.Seen[0].Buttons, 2);
    // Stops the loop after five seconds if the abort has no effect, so that the test fails and
    // does not hang. It leaves with 0, which differs from the 1 expected below.
    QTimer Guard;
    Guard.setSingleShot(true);
    connect(&Guard, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    Guard.start(5000);
    // QCoreApplication::exit does nothing while no loop is running, so the wish to end has to
    // outlast ReportFailure and take effect once the loop starts. The 1 is the exit code of the
    // aborted program.
    QCOMPARE(QCoreApplication::exec(), 1);
}

// A file's name is shown as it is spelt: its control characters written out, what looks like
// markup as text.
void TestTable::failureBoxShowsNamesAsSpelt() {
    TBoxCloser Closer;
    // The message holds a carriage return and an escape character, which must arrive in the box as
    // the visible texts \r and \x1b. The tags must stay as they are.
    ReportFailure(Window.get(), "Unable to open file \"/opt/<b>a</b>\r\x1b[2K/155.png\": No such "
                                "file or directory");
    QCOMPARE(Closer.Seen.size(), 1);
    // Only the first line of the box is compared, so any text after the message does not matter
    // here.
    QCOMPARE(Closer.Seen[0].Text.section('\n', 0, 0),
             "Unable to open file \"/opt/<b>a</b>\\r\\x1b[2K/155.png\": No such file or directory");
    // With Qt's automatic format the tags in the name could be taken for rich text and vanish from
    // view.
    QCOMPARE(Closer.Seen[0].Format, Qt::PlainText);
}

// The macro supplies main with a QApplication, which the widgets need. As the Q_OBJECT class is
// defined in a .cpp file, the output of moc has to be included after it, or the program does not
// link.
QTEST_MAIN(TestTable)
#include "test_table.moc"
