/*
 * Drives the poker table through its menu actions and checks what each one changes at every stage
 * of a round. A session opens the table window before each test or data row and closes it after,
 * so every run begins with a fresh game. PlayTo clicks the game forward to a given button caption,
 * and Snapshot writes the window out as text, so that a command with no effect shows as two equal
 * snapshots. The help and exit tests point the global fHelp at a window of their own and set it
 * back to null at the end.
 */
#include "cards/notation.h"
#include "desktop/onscreen.h"
#include "help/help.h"
#include "tests/tablefixture.h"
#include "widgets/colors.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Everything a command may change, as text, so a command that must do nothing can be
// compared whole.
QStringList Snapshot(const TfPoker& W) {
    QStringList State;
    // Only named, checkable actions leave a line here; a change to another action does not show in
    // the snapshot.
    for (const QAction* Item : W.findChildren<QAction*>()) {
        if (!Item->objectName().isEmpty() && Item->isCheckable()) {
            State << Item->objectName() + (Item->isChecked() ? " on" : " off") +
                         (Item->isEnabled() ? "" : " disabled");
        }
    }
    // Sorts the action lines alone, as the rest is appended later in a fixed order; the text then
    // does not hang on the order in which the actions are found.
    State.sort();
    State << QString("caption %1 %2").arg(W.btAction->text()).arg(W.btAction->isEnabled());
    State << QString("hands %1 bet %2 size %3 pos %4")
                 .arg(W.NumHands)
                 .arg(W.DefaultBet)
                 .arg(W.DeckSize)
                 .arg(W.DeckPos);
    // isVisibleTo asks whether the box would show if the table did, so the result does not depend
    // on the table itself being on screen.
    for (const QLineEdit* Box : W.findChildren<QLineEdit*>()) {
        State << Box->objectName() + " '" + Box->text() + "'" +
                     (Box->isVisibleTo(&W) ? "" : " hidden");
    }
    // All five hands are read, those switched off by the hands option too. Of each card's border
    // bars only bar 0 is read.
    for (size_t h = 0; h < 5; ++h) {
        State << QString("laBet%1 %2").arg(h).arg(W.laBets[h]->isVisibleTo(&W));
        for (size_t c = 0; c < 5; ++c) {
            State << QString("card %1%2 shows %3 up %4 bars %5 colour %6")
                         .arg(h)
                         .arg(c)
                         .arg(Shown(W.imCards[h][c]))
                         .arg(W.Hands[h][c].FaceUp)
                         .arg(W.shBorders[h][c][0]->isVisibleTo(&W))
                         .arg(W.shBorders[h][c][0]->BrushColor().name());
        }
    }
    return State;
}

// Brings a fresh game to the state that the caption names: "Bet" with cards dealt, "Hit"
// with card 1 0 marked, "Deal" after a whole round with its results on view.
void PlayTo(TfPoker& W, const QString& State) {
    // One click takes the fresh "Deal" to "Bet", a second to "Hit" and a third back to "Deal", so
    // the states asked for need one, two and three clicks.
    Click(W);
    // Every box gets a bet of 1, since a missing bet would be refused with a message box at the
    // next click.
    for (QLineEdit* Box : W.edBets) {
        Box->setText("1");
    }
    if (State != "Bet") {
        Click(W);
        Mark(W, 1, 0);
    }
    if (State == "Deal") {
        Click(W);
        // The mark put on card 1 0 must be gone once the round is over.
        QVERIFY(W.shBorders[1][0][0]->isHidden());
    }
    // A failed check in a helper is recorded but returns only from the helper; the calling test
    // runs on.
    QCOMPARE(W.btAction->text(), State);
}

// Compares each item's mark with equality against the setting, so an item wrongly left on fails as
// surely as one wrongly off. With DefaultBet 2, for example, items 1, 3, 4, 5 and None must all be
// off.
void CheckMarksMirrorSettings(const TfPoker& W) {
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(W.findChild<QAction*>(QString("mOptionsHands%1").arg(i))->isChecked(),
                 W.NumHands == i);
        QCOMPARE(W.findChild<QAction*>(QString("mOptionsBetDefault%1").arg(i))->isChecked(),
                 W.DefaultBet == i);
    }
    // DefaultBet is -1 when no default is set; then none of the five numbered items is checked.
    QCOMPARE(W.mOptionsBetDefaultNone->isChecked(), W.DefaultBet == -1);
    QCOMPARE(W.mOptionsTwoDecks->isChecked(), W.DeckSize == 104);
}

// Rows shared by the tests that must hold in all three states; the row's text is the caption that
// PlayTo compares with.
void AddStateRows() {
    QTest::addColumn<QString>("state");
    QTest::newRow("Deal") << "Deal";
    QTest::newRow("Bet") << "Bet";
    QTest::newRow("Hit") << "Hit";
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name and _data,
// with init before and cleanup after each run.
class TestMenus : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(Session.Open()); }
    void cleanup() { Session.Close(); }

    void commandsByState_data();
    void commandsByState();
    void checkMarksMirrorSettings();
    void defaultBetInBetOverwritesTypedBets();
    void twoDecksRestartsInAnyState_data();
    void twoDecksRestartsInAnyState();
    void discardModeColoursAndMeaning();
    void creditOnlyBetweenNewAndFirstClick();
    void afterGameOver();
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
    void helpMenu();
    void helpOpensInItsText();
    void boxesTakeBackTheActivation_data();
    void boxesTakeBackTheActivation();

private:
    TTableSession Session;
    // Refers to the session's own pointer rather than copying it, so the tests reach whatever
    // window the session holds at that moment.
    std::unique_ptr<TfPoker>& Window = Session.Window;
};

void TestMenus::commandsByState_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("acts");
    // One line for each command, with a flag for each state that says whether the command acts
    // there.
    const struct {
        const char* Command;
        bool Deal, Bet, Hit;
    } Table[] = {
        {"mOptionsHands3", true, false, false},
        {"mOptionsHands5", true, false, false},
        {"mOptionsBetDefault2", true, true, false},
        {"mOptionsBetDefaultNone", true, true, false},
        {"mOptionsTwoDecks", true, true, true},
        {"mOptionsDiscard", true, true, true},
        {"mOptionsFaceUp", true, false, false},
        // Greyed from the first click of the button on (see the test of its own).
        {"mOptionsCredit", false, false, false},
        {"mGameNew", true, true, true},
    };
    // Each line becomes three rows, so the nine commands give 27 runs, each on a game of its own.
    for (const auto& Row : Table) {
        QTest::addRow("%s in Deal", Row.Command) << Row.Command << "Deal" << Row.Deal;
        QTest::addRow("%s in Bet", Row.Command) << Row.Command << "Bet" << Row.Bet;
        QTest::addRow("%s in Hit", Row.Command) << Row.Command << "Hit" << Row.Hit;
    }
}

// Triggers one command in one state. Where it must not act, the whole snapshot has to stay the
// same; where it must, the snapshot has to differ and the effects of that command are checked one
// by one.
void TestMenus::commandsByState() {
    QFETCH(QString, command);
    QFETCH(QString, state);
    QFETCH(bool, acts);
    TfPoker& W = *Window;
    PlayTo(W, state);
    const QStringList Before = Snapshot(W);
    QAction* Item = W.findChild<QAction*>(command);
    // Triggering a disabled action does nothing in Qt, so greyed items are covered here just as
    // those that ignore the command.
    Item->trigger();
    const QStringList After = Snapshot(W);
    if (!acts) {
        QCOMPARE(After, Before);
        return;
    }
    QVERIFY(After != Before);
    CheckMarksMirrorSettings(W);
    QCOMPARE(W.btAction->text(), state); // no command writes the caption
    if (command == "mOptionsHands3") {
        QCOMPARE(W.NumHands, 3);
        // With three hands the boxes 0 to 2 stay and 3 and 4 go, but the card pictures of the
        // unused hands remain in view.
        QVERIFY(W.edBet2->isVisibleTo(&W) && !W.edBet3->isVisibleTo(&W));
        QVERIFY(!W.laBet4->isVisibleTo(&W) && !W.edPayOut4->isVisibleTo(&W));
        QVERIFY(W.imCard44->isVisibleTo(&W));
    }
    if (command == "mOptionsHands3" || command == "mOptionsHands5") {
        // Cleared, even by the item that was already checked.
        for (const TCardImage* Image : W.findChildren<TCardImage*>()) {
            QCOMPARE(Shown(Image), 0);
        }
        QCOMPARE(W.edBet0->text(), QString(""));
    }
    if (command == "mOptionsBetDefault2") {
        QCOMPARE(W.DefaultBet, 2);
        // All five hands are in play, so a default of 2 fills every box and the total is 5 * 2 =
        // 10.
        QCOMPARE(W.edBet4->text(), QString("2"));
        QCOMPARE(W.edBetTotal->text(), QString("10"));
    }
    if (command == "mOptionsBetDefaultNone") {
        QCOMPARE(W.edBet0->text(), QString(""));
        QCOMPARE(W.edBetTotal->text(), QString(""));
    }
    // In "Bet" the cards are already dealt and show 155, whereas a cleared slot shows 0; changing
    // the default bet must not clear them.
    if (command.startsWith("mOptionsBetDefault") && state == "Bet") {
        for (size_t c = 0; c < 5; ++c) {
            QCOMPARE(Shown(W.imCards[2][c]), 155); // the dealt cards stay
        }
    }
    // Switching the deck starts a new game: the pack is rebuilt with 104 cards, DeckPos goes back
    // to -1, the balance to 100, and the credit item opens again.
    if (command == "mOptionsTwoDecks") {
        QCOMPARE(W.DeckSize, 104);
        QCOMPARE(int(W.Deck.size()), 104);
        QVERIFY(IsFullPack(W.Deck, 2));
        QCOMPARE(W.DeckPos, -1);
        QCOMPARE(W.edBalance->text(), QString("100"));
        QVERIFY(W.mOptionsCredit->isEnabled());
    }
    if (command == "mOptionsDiscard") {
        QVERIFY(W.mOptionsDiscard->isChecked());
        // The colour changes on every bar, hidden ones included, so a mark set later has the right
        // colour as well.
        for (const TShape* Bar : W.findChildren<TShape*>()) {
            QCOMPARE(Bar->BrushColor(), ColorFromWord(255));
            QCOMPARE(Bar->PenColor(), ColorFromWord(255));
        }
        // Only in "Hit" is card 1 0 marked, and the command must keep that mark without setting
        // one in the other states.
        QCOMPARE(W.shBorders[1][0][0]->isVisible(), state == "Hit");
    }
    if (command == "mOptionsFaceUp") {
        QVERIFY(W.mOptionsFaceUp->isChecked());
    }
    if (command == "mGameNew") {
        QCOMPARE(W.edBalance->text(), QString("100"));
        QVERIFY(W.shBorders[1][0][0]->isHidden());
        QCOMPARE(Shown(W.imCard00), 0);
    }
}

void TestMenus::checkMarksMirrorSettings() {
    TfPoker& W = *Window;
    // Each command may touch only its own setting, so the marks are compared after every step. The
    // hands end at 4 and the default bet at 5, giving 4 * 5 = 20, and two switches of the deck
    // lead back to 52.
    const char* Sequence[] = {"mOptionsHands2",      "mOptionsBetDefault4",    "mOptionsTwoDecks",
                              "mOptionsHands1",      "mOptionsBetDefaultNone", "mOptionsHands1",
                              "mOptionsBetDefault1", "mOptionsBetDefault5",    "mOptionsTwoDecks",
                              "mOptionsHands4"};
    for (const char* Name : Sequence) {
        W.findChild<QAction*>(Name)->trigger();
        CheckMarksMirrorSettings(W);
    }
    QCOMPARE(W.NumHands, 4);
    QCOMPARE(W.DefaultBet, 5);
    QCOMPARE(W.DeckSize, 52);
    QCOMPARE(W.edBetTotal->text(), QString("20"));
}

void TestMenus::defaultBetInBetOverwritesTypedBets() {
    TfPoker& W = *Window;
    W.mOptionsHands3->trigger();
    Click(W);
    // One box holds another bet and one is empty, so the default must replace the first and fill
    // the second; the box of hand 3, not in play, stays empty.
    W.edBet0->setText("4");
    W.edBet1->setText("");
    W.mOptionsBetDefault2->trigger();
    for (size_t h = 0; h < 3; ++h) {
        QCOMPARE(W.edBets[h]->text(), QString("2"));
    }
    QCOMPARE(W.edBet3->text(), QString(""));
    QCOMPARE(W.edBetTotal->text(), QString("6"));
    // Lays the three bets of 2, which leaves 100 - 6 = 94.
    Click(W);
    QCOMPARE(W.edBalance->text(), QString("94"));
    W.mOptionsBetDefault4->trigger(); // in "Hit": nothing, the mark stays on 2
    QVERIFY(W.mOptionsBetDefault2->isChecked() && !W.mOptionsBetDefault4->isChecked());
    Click(W);
    // After the round: a new default clears the results but leaves the cards on view.
    const int Card = Shown(W.imCard11);
    // A number between 100 and 155 is a card's face, neither an empty slot (0) nor the 155 of a
    // card just dealt.
    QVERIFY(Card > 100 && Card < 155);
    W.mOptionsBetDefault1->trigger();
    QCOMPARE(Shown(W.imCard11), Card);
    QCOMPARE(W.edHand0->text(), QString(""));
    QCOMPARE(W.edPayoutTotal->text(), QString(""));
    QCOMPARE(W.edBetTotal->text(), QString("3"));
}

void TestMenus::twoDecksRestartsInAnyState_data() {
    AddStateRows();
}

// Switches to two decks and back in each state. Both times the pack must be complete and the
// caption must stay as it was, though the game starts anew.
void TestMenus::twoDecksRestartsInAnyState() {
    QFETCH(QString, state);
    TfPoker& W = *Window;
    PlayTo(W, state);
    W.mOptionsTwoDecks->trigger();
    QCOMPARE(W.btAction->text(), state);
    QCOMPARE(W.edBalance->text(), QString("100"));
    QCOMPARE(int(W.Deck.size()), 104);
    QVERIFY(IsFullPack(W.Deck, 2));
    QVERIFY(W.mOptionsCredit->isEnabled());
    QVERIFY(W.mOptionsTwoDecks->isChecked());
    W.mOptionsTwoDecks->trigger();
    QCOMPARE(int(W.Deck.size()), 52);
    QVERIFY(IsFullPack(W.Deck, 1));
    QVERIFY(!W.mOptionsTwoDecks->isChecked());
    QCOMPARE(W.DeckPos, -1);
}

void TestMenus::discardModeColoursAndMeaning() {
    TfPoker& W = *Window;
    W.mOptionsHands1->trigger();
    // The first five cards are dealt and the next five are drawn, in this order, which fixes the
    // hand expected at the end.
    StackDeck(W, Cards("20 41 62 83 T0 A3 K3 Q3 J3 93"));
    Click(W);
    W.edBet0->setText("1");
    Click(W);
    // Marks slots 1 and 3, the 41 and the 83.
    QTest::mouseClick(W.imCard01, Qt::LeftButton, {}, QPoint(35, 48));
    QTest::mouseClick(W.imCard03, Qt::LeftButton, {}, QPoint(35, 48));
    const QStringList Before = Snapshot(W);
    W.mOptionsDiscard->trigger();
    QVERIFY(W.shBorders[0][1][0]->isVisible() && W.shBorders[0][3][2]->isVisible());
    QCOMPARE(W.shBorders[0][1][0]->BrushColor(), ColorFromWord(255));
    QCOMPARE(W.shBorders[4][4][3]->PenColor(), ColorFromWord(255)); // hidden bars too
    W.mOptionsDiscard->trigger();
    QCOMPARE(Snapshot(W), Before); // twice gives back the state and the colour
    W.mOptionsDiscard->trigger();
    // The same marks now select the cards to replace.
    Click(W);
    QStringList Hand;
    for (const THandCard& Slot : W.Hands[0]) {
        Hand << QString::fromStdString(CardText(Slot.Card()));
    }
    // Slot 1 takes A3, the first card after the deal, and slot 3 takes K3, the second; the
    // unmarked 20, 62 and T0 stay in place.
    QCOMPARE(Hand.join(' '), QString("20 A3 62 K3 T0"));
}

void TestMenus::creditOnlyBetweenNewAndFirstClick() {
    TfPoker& W = *Window;
    // An odd number of triggers leaves the item, off at the start, checked.
    W.mOptionsCredit->trigger();
    W.mOptionsCredit->trigger();
    W.mOptionsCredit->trigger();
    QVERIFY(W.mOptionsCredit->isChecked());
    Click(W);
    QVERIFY(!W.mOptionsCredit->isEnabled());
    W.mOptionsCredit->trigger();
    QVERIFY(W.mOptionsCredit->isChecked());
    // A refused bet is a click too; the item stays greyed.
    TBoxCloser Closer;
    // No bet has been typed, so this click brings up a box. The closer has to exist before it,
    // because the click returns only after the box is closed.
    Click(W);
    QCOMPARE(Closer.Seen.size(), 1);
    QVERIFY(!W.mOptionsCredit->isEnabled());
    W.mGameNew->trigger();
    QVERIFY(W.mOptionsCredit->isEnabled());
    QVERIFY(W.mOptionsCredit->isChecked()); // a new game keeps the option as it was
    Click(W);
    W.mOptionsTwoDecks->trigger(); // a new game through the two-deck option
    QVERIFY(W.mOptionsCredit->isEnabled());
    // The item is open again, so this trigger counts and turns the option off.
    W.mOptionsCredit->trigger();
    QVERIFY(!W.mOptionsCredit->isChecked());
}

void TestMenus::afterGameOver() {
    TfPoker& W = *Window;
    W.mOptionsHands1->trigger();
    // Neither the five cards dealt nor the five drawn pay anything, so the balance cannot recover
    // after the bet.
    StackDeck(W, Cards("20 41 62 83 T0 21 43 63 82 T1"));
    Click(W);
    // The bet of 3 takes the whole balance, so the lost round ends the game.
    W.edBalance->setText("3");
    W.edBet0->setText("3");
    Click(W);
    TBoxCloser Closer;
    Click(W);
    QCOMPARE(Closer.Seen.size(), 1);
    QCOMPARE(Closer.Seen[0].Title, QString("Game over"));
    QVERIFY(!W.btAction->isEnabled());
    // The menu still acts after the game is over, but only a new game, here through the two-deck
    // option, enables the button again.
    W.mOptionsHands2->trigger();
    QCOMPARE(W.NumHands, 2);
    QVERIFY(W.edBet1->isVisibleTo(&W));
    QVERIFY(!W.btAction->isEnabled());
    W.mOptionsFaceUp->trigger();
    QVERIFY(W.mOptionsFaceUp->isChecked());
    W.mOptionsTwoDecks->trigger();
    QVERIFY(W.btAction->isEnabled());
    QCOMPARE(W.btAction->text(), QString("Deal"));
}

void TestMenus::exitEndsTheProgram_data() {
    AddStateRows();
}

void TestMenus::exitEndsTheProgram() {
    QFETCH(QString, state);
    TfPoker& W = *Window;
    TfHelp Help;
    fHelp = &Help;
    PlayTo(W, state);
    W.mHelpHelp->trigger();
    QVERIFY(Help.isVisible());
    // Exit from within the running event loop: the loop must end at once, with no question.
    QTimer::singleShot(0, &W, [&W] { W.mGameExit->trigger(); });
    QTimer Deadline;
    Deadline.setSingleShot(true);
    // If the loop does not end by itself, this ends it after five seconds with 3, and the
    // comparison with 0 fails instead of the test hanging.
    connect(&Deadline, &QTimer::timeout, [] { QApplication::exit(3); });
    Deadline.start(5000);
    const int Result = QApplication::exec();
    // Cleared before the checks, as a failed one returns at once and Help is destroyed on return.
    fHelp = nullptr;
    QCOMPARE(Result, 0);
    QVERIFY(!W.isVisible());
    QVERIFY(!Help.isVisible());
}

void TestMenus::helpMenu() {
    TfPoker& W = *Window;
    TfHelp Help;
    fHelp = &Help;
    W.mHelpHelp->trigger();
    QVERIFY(Help.isVisible());
    // A separate window; where the compositor places windows, it opens over the game.
    QVERIFY(Help.isWindow() && !Help.isModal());
    // Where windows can be placed the help window has no transient parent; elsewhere the table is
    // its parent, so that the compositor puts it over the game.
    QCOMPARE(Help.windowHandle()->transientParent(),
             CanPlaceWindows() ? nullptr : W.windowHandle());
    const QString Text = Help.findChild<QPlainTextEdit*>("Memo1")->toPlainText();
    W.mHelpHelp->trigger();
    QVERIFY(!Help.isVisible());

    // Covered by the main window it is still shown, so the command hides it.
    W.mHelpHelp->trigger();
    W.raise();
    W.activateWindow();
    QVERIFY(WaitActive(&W));
    W.mHelpHelp->trigger();
    QVERIFY(!Help.isVisible());

    // Closed by its button or its close box, it comes back with the same text.
    W.mHelpHelp->trigger();
    QTest::mouseClick(Help.findChild<QPushButton*>("btClose"), Qt::LeftButton);
    QVERIFY(!Help.isVisible());
    W.mHelpHelp->trigger();
    Help.close();
    QVERIFY(!Help.isVisible());
    W.mHelpHelp->trigger();
    QVERIFY(Help.isVisible());
    QCOMPARE(Help.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), Text);

    // The game plays on while it is open.
    Click(W);
    QCOMPARE(W.btAction->text(), QString("Bet"));
    QVERIFY(Help.isVisible());

    // The About box must leave the game as it is, so the state is compared whole around it.
    const QStringList Before = Snapshot(W);
    TBoxCloser Closer;
    W.mHelpAbout->trigger();
    QCOMPARE(Closer.Seen.size(), 1);
    // The text itself is the help window's test's; here the box that shows it.
    QCOMPARE(Closer.Seen[0].Title, AboutTitle());
    QCOMPARE(Closer.Seen[0].Text, AboutText());
    QCOMPARE(Closer.Seen[0].Icon, QMessageBox::Information);
    QCOMPARE(Closer.Seen[0].Buttons, 1);
    QCOMPARE(Snapshot(W), Before);
    fHelp = nullptr;
}

// The keys read the help text as soon as the window opens; Tab goes on to Close, and back.
void TestMenus::helpOpensInItsText() {
    TfPoker& W = *Window;
    TfHelp Help;
    fHelp = &Help;
    for (int Opening = 1; Opening <= 2; ++Opening) {
        W.mHelpHelp->trigger();
        QVERIFY(WaitActive(&Help));
        // A compositor can hand the activation on a little after it has shown the window.
        QTRY_COMPARE(QApplication::focusWidget(), Help.Memo1);
        // Tab in the text must move the focus on rather than type a tab.
        QTest::keyClick(Help.Memo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Help.btClose);
        // Only the first opening is closed; the second stays open for the step from Close back to
        // the text. The table is activated in between, so the second opening has to win the
        // activation anew.
        if (Opening == 1) {
            // Closed from Close itself, it opens in the text again.
            QTest::keyClick(Help.btClose, Qt::Key_Space);
            QVERIFY(!Help.isVisible());
            W.activateWindow();
            QVERIFY(WaitActive(&W));
        }
    }
    QTest::keyClick(Help.btClose, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Help.Memo1);
    fHelp = nullptr;
}

void TestMenus::boxesTakeBackTheActivation_data() {
    // The expected text also tells the test which box to open: About from the menu, otherwise a
    // bet refused for want of bets.
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("helpTakesIt");
    QTest::newRow("a refused bet, the table activated") << "Missing bet(s)!" << false;
    QTest::newRow("a refused bet, the help window activated") << "Missing bet(s)!" << true;
    QTest::newRow("About, the table activated") << AboutText() << false;
}

// A click on the table can give it the activation while a box is up, where the compositor
// knows nothing of the box's modality: the box takes it back with the keyboard, and Return
// closes it. Every box opens over the table.
void TestMenus::boxesTakeBackTheActivation() {
    QFETCH(QString, box);
    QFETCH(bool, helpTakesIt);
    TfPoker& W = *Window;
    TfHelp Help;
    fHelp = &Help;
    W.mHelpHelp->trigger();
    QVERIFY(WaitActive(&Help));
    // Deals, so that the next click with empty boxes is the refused bet.
    Click(W);

    QString Shown;
    QWindow* Over = nullptr;
    bool TookBack = false;
    bool KeysInBox = false;
    int Step = 0;
    QTimer Script;
    // Plays the user from inside the box's own event loop, since the call that opens the box does
    // not return until it closes. Step 0 gives the activation away, step 1 finds the box active
    // again and closes it, and step 2 does nothing more.
    connect(&Script, &QTimer::timeout, &W, [&] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (Box == nullptr || !Box->isActiveWindow()) {
            return;
        }
        if (Step == 0) {
            Shown = Box->text();
            Over = Box->windowHandle()->transientParent();
            QWidget* Taker = helpTakesIt ? static_cast<QWidget*>(&Help) : &W;
            Taker->activateWindow();
            QTest::qWait(50);
            Step = 1;
        } else if (Step == 1) {
            TookBack = true;
            KeysInBox = Box->isAncestorOf(QApplication::focusWidget());
            // Set before the key goes out, as Return closes the box.
            Step = 2;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    });
    Script.start(5);
    QTimer Deadline;
    Deadline.setSingleShot(true);
    // Presses OK if the box never takes the activation back; the test then fails on TookBack
    // instead of hanging.
    connect(&Deadline, &QTimer::timeout, &W, [] {
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Box->button(QMessageBox::Ok)->click();
        }
    });
    Deadline.start(10000);
    if (box == AboutText()) {
        W.mHelpAbout->trigger();
    } else {
        Click(W);
    }
    Script.stop();
    fHelp = nullptr;
    QCOMPARE(Shown, box);
    // The box belongs to the table even while the help window is open.
    QCOMPARE(Over, W.windowHandle());
    QVERIFY(TookBack);
    QVERIFY(KeysInBox);
    QCOMPARE(Step, 2);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Makes the QApplication that the widgets need. The class is declared in a source file, so the
// code moc generates for it is included here as well.
QTEST_MAIN(TestMenus)
#include "test_menus.moc"
