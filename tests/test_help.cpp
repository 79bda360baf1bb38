/*
 * Tests the help window and the about text: the wording, the layout and fonts, reading by
 * keyboard, closing and reopening, and the end of the program. A new help window is built before
 * each test and destroyed after it, so nothing carries over from one to the next. Where the
 * platform lets a program place its windows the tests expect exact positions; elsewhere they check
 * that the program leaves the placing alone.
 */
#include "desktop/onscreen.h"
#include "help/help.h"
#include "tests/fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <memory>

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and each data row. If it fails, the test itself is not
    // run, so the tests may use the memo and the button without checking them for null.
    void init();
    void cleanup();

    void textIsTheResourceFile();
    void linesEasyToGetWrong_data();
    void linesEasyToGetWrong();
    void layout_data();
    void layout();
    void windowSettings();
    void memoScrollsAndWraps();
    void memoReadByCaretNotChanged();
    void closingHidesAndShowsTheSameText();
    void aboutText();
    void helpDoesNotKeepTheProgramAlive();

private:
    std::unique_ptr<TfHelp> Help;
    // Found by object name, so renaming the control in the form breaks the tests; gives null when
    // there is no such child.
    QPlainTextEdit* Memo() const { return Help->findChild<QPlainTextEdit*>("Memo1"); }
    QPushButton* Close() const { return Help->findChild<QPushButton*>("btClose"); }
};

void TestHelp::init() {
    Help = std::make_unique<TfHelp>();
    QVERIFY(Memo());
    QVERIFY(Close());
}

void TestHelp::cleanup() {
    Help.reset();
}

void TestHelp::textIsTheResourceFile() {
    // The window's text is compared with the resource itself, so an edit to the help file needs no
    // copy here, except for the line count and the last words.
    QFile File(":/help/help.txt");
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QStringList FileLines = QString::fromUtf8(File.readAll()).split('\n');
    // One line per file line, the file closed by a newline.
    QCOMPARE(FileLines.size(), 74);
    // Splitting at the closing newline leaves an empty last part, so 74 parts mean 73 lines of
    // text.
    QCOMPARE(FileLines.last(), QString());

    const QString Text = Memo()->toPlainText();
    // Joined without the last part, so the memo must not end in an empty line of its own.
    QCOMPARE(Text, FileLines.mid(0, 73).join('\n'));
    QCOMPARE(Memo()->document()->blockCount(), 73);
    QVERIFY(!Text.contains('\r'));
    QVERIFY(Text.endsWith("will be overwritten."));
}

void TestHelp::linesEasyToGetWrong_data() {
    QTest::addColumn<int>("Line");
    QTest::addColumn<QString>("Expected");

    // Line numbers count from 1, as in an editor; the test takes 1 off for the index.
    const auto Row = [](int Line, const QString& Expected) {
        QTest::addRow("line %d", Line) << Line << Expected;
    };
    // The double spaces belong to the expected text here and in the rows below.
    Row(1, QStringLiteral(
               "\"Vantrel\" is a Poker game for one player.  You can play from 1 to 5 hands each "
               "turn,  and make individual bets on each of them. The total bet equals the sum of "
               "all bets made and is subtracted from your balance; the total payout equals the sum "
               "of all payouts made for the different winning hands and is added to your balance. "
               " When you can't make bets anymore (balance = 0), the game is normally over."));
    Row(2, QString());
    Row(4, QString());
    Row(5, QStringLiteral("Hand             Payout (1€ bet)"));
    Row(6, QStringLiteral("--------------------------------"));
    // The spaces line up the payouts in a fixed-pitch font, so they are compared exactly.
    Row(7, QStringLiteral("Pair                    1"));
    Row(8, QStringLiteral("Two Pair                2"));
    Row(9, QStringLiteral("Three of a kind         3"));
    Row(10, QStringLiteral("Straight                4"));
    Row(11, QStringLiteral("Flush                   6"));
    Row(12, QStringLiteral("Full House              9"));
    Row(13, QStringLiteral("Four of a Kind         25"));
    Row(14, QStringLiteral("Straight Flush         50"));
    Row(15, QStringLiteral("Royal Flush           800"));
    Row(17, QStringLiteral("Menu item \"Game\"."));
    Row(22, QStringLiteral("Start a new Vantrel game (balance reset to 100€)."));
    Row(37, QStringLiteral("You can select a  default bet value (1€ to 5€) that,  each round,  is "
                           "automatically filled in as bet for each hand.  You can individually "
                           "overwrite these values,  of course. If \"None\" (default) is selected, "
                           " you have to fill in all bets manually."));
    Row(53, QStringLiteral("By default,  when your  balance is 0,  the  game is over.  If this "
                           "option is enabled,  you get a credit of 50€ in order to be able to "
                           "continue to play.  Please, be aware that in the real world, playing "
                           "with borrowed money can result in serious problems!"));
    Row(59, QStringLiteral("------"));
    Row(69, QStringLiteral("The game is played with 2×52 cards.  Cards are dealt from the top of "
                           "the deck.  If the bottom is reached, cards are reshuffled."));
    Row(72, QString());
}

void TestHelp::linesEasyToGetWrong() {
    QFETCH(int, Line);
    QFETCH(QString, Expected);
    const QStringList Lines = Memo()->toPlainText().split('\n');
    // Checked first, so that the index below stays in range.
    QCOMPARE(Lines.size(), 73);
    QCOMPARE(Lines.at(Line - 1), Expected);
}

void TestHelp::layout_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QRect>("Geometry");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("PixelSize");
    QTest::addColumn<bool>("Bold");

    QTest::newRow("Label1") << "Label1" << QRect(10, 10, 169, 28)
                            << QStringLiteral("\"Vantrel\" Help.") << 20 << true;
    // The empty text is not compared: the memo is neither a label nor a button, and its content
    // has tests of its own.
    QTest::newRow("Memo1") << "Memo1" << QRect(10, 48, 902, 401) << QString() << 17 << false;
    QTest::newRow("btClose") << "btClose" << QRect(818, 472, 94, 31) << QStringLiteral("Close")
                             << 18 << false;
}

void TestHelp::layout() {
    QFETCH(QString, Name);
    QFETCH(QRect, Geometry);
    QFETCH(QString, Text);
    QFETCH(int, PixelSize);
    QFETCH(bool, Bold);

    Help->show();
    QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
    auto* Control = Help->findChild<QWidget*>(Name);
    QVERIFY(Control);
    // A direct child, so its geometry is measured from the window's own corner.
    QCOMPARE(Control->parentWidget(), Help.get());
    QCOMPARE(Control->geometry(), Geometry);
    // Gives -1 for a font set in points, so this also makes sure that the size was set in pixels.
    QCOMPARE(Control->font().pixelSize(), PixelSize);
    QCOMPARE(Control->font().bold(), Bold);
    if (auto* Label = qobject_cast<QLabel*>(Control)) {
        QCOMPARE(Label->text(), Text);
    }
    if (auto* Button = qobject_cast<QPushButton*>(Control)) {
        QCOMPARE(Button->text(), Text);
    }
}

void TestHelp::windowSettings() {
    QVERIFY(Help->isWindow());
    QVERIFY(Help->isHidden());
    QCOMPARE(Help->windowTitle(), QStringLiteral("Vantrel"));
    QCOMPARE(Help->font().pixelSize(), 18);
    // The window is owned by a unique_ptr here; deleting itself on close would leave that pointer
    // dangling.
    QVERIFY(!Help->testAttribute(Qt::WA_DeleteOnClose));

    const Qt::WindowFlags Flags = Help->windowFlags();
    QVERIFY(Flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(Flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!Flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!Flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Where the hints cannot keep the maximise button away, a maximise is undone.
    if (!CanPlaceWindows()) {
        Help->show();
        QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
        // Taken before maximising, to show that the old size comes back and not just the state.
        const QSize Size = Help->size();
        Help->showMaximized();
        // The window system answers later, so both checks are repeated until they hold or time
        // out.
        QTRY_VERIFY(!Help->isMaximized());
        QTRY_COMPARE(Help->size(), Size);
        Help->hide();
    }

    Help->show();
    QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
    QVERIFY(!Help->isModal());
    if (CanPlaceWindows()) {
        // The position is the window's outer corner, the size its client area. The headless
        // screen is 800 x 800: too narrow for 391, 241, so the window sits at its left edge.
        QCOMPARE(Help->pos(), QPoint(0, 241));
        // Every later show keeps it on the screen too.
        Help->hide();
        // From here the window would reach 1422 to the right and at least 1107 down on the
        // 800-pixel screen. So x must go back to 0, and y to 800 less the height with the frame.
        Help->move(500, 600);
        Help->show();
        QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
        QCOMPARE(Help->pos(), QPoint(0, 800 - Help->frameGeometry().height()));
    } else {
        // The compositor places it: the program never moves it.
        QVERIFY(!Help->testAttribute(Qt::WA_Moved));
    }
    // Holds on either kind of platform.
    QCOMPARE(Help->size(), QSize(922, 507));

    // Without Consolas the table must still line up.
    const QFontInfo MemoFont(Memo()->font());
    // QFontInfo describes the font really in use, not the one asked for, so a substitute is tested
    // as well.
    QVERIFY(MemoFont.fixedPitch());
    QCOMPARE(MemoFont.pixelSize(), 17);
}

void TestHelp::memoScrollsAndWraps() {
    QPlainTextEdit* Memo1 = Memo();
    QVERIFY(Memo1->isReadOnly());
    QCOMPARE(Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    Help->show();
    QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
    // The text is taller than the box; the first paragraph wraps into several lines.
    QVERIFY(Memo1->verticalScrollBar()->isVisible());
    QVERIFY(!Memo1->horizontalScrollBar()->isVisible());
    QVERIFY(Memo1->document()->firstBlock().layout()->lineCount() > 1);
    QCOMPARE(Memo1->document()->findBlockByNumber(6).layout()->lineCount(), 1);
}

// A screen reader reads the text line by line as the caret moves through it: Tab reaches
// it, it is named, and the arrow keys move a caret in it.
void TestHelp::memoReadByCaretNotChanged() {
    // Kept for two uses: its length is the last caret position, and the text must be the same at
    // the end.
    const QString Before = Memo()->toPlainText();
    Help->show();
    Help->activateWindow();
    // Without an active window there is no focus widget, and the key clicks below would have no
    // target.
    QVERIFY(WaitActive(Help.get()));

    // Starting at the button, one Tab must reach the memo and the next come back, so these two are
    // the only stops.
    Close()->setFocus();
    for (QWidget* Next : {static_cast<QWidget*>(Memo()), static_cast<QWidget*>(Close())}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Memo());
    QAccessibleInterface* Text = QAccessible::queryAccessibleInterface(Memo());
    QCOMPARE(Text->text(QAccessible::Name), QString("Help text"));
    QVERIFY(Text->state().readOnly);
    QVERIFY(Text->textInterface() != nullptr);

    QCOMPARE(Memo()->textCursor().position(), 0);
    QTest::keyClick(Memo(), Qt::Key_Down);
    const int SecondLine = Memo()->textCursor().position();
    QVERIFY(SecondLine > 0);
    // The caret reported to a screen reader must move with the real one.
    QCOMPARE(Text->textInterface()->cursorPosition(), SecondLine);
    QTest::keyClick(Memo(), Qt::Key_Up);
    QCOMPARE(Memo()->textCursor().position(), 0);
    QTest::keyClick(Memo(), Qt::Key_End, Qt::ControlModifier);
    // The document counts a line break as one position, as the plain text does, so the end equals
    // the text's length.
    QCOMPARE(Memo()->textCursor().position(), Before.size());

    // A click may focus it for selecting and copying, but typing changes nothing.
    QTest::mouseClick(Memo()->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::keyClicks(Memo(), "typed text");
    QTest::keyClick(Memo(), Qt::Key_Return);
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    QTest::keyClick(Memo(), Qt::Key_Delete);
    // Cut is tried as well, since it would remove text without typing any.
    QTest::keyClick(Memo(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Memo()->toPlainText(), Before);
}

void TestHelp::closingHidesAndShowsTheSameText() {
    const QString Text = Memo()->toPlainText();
    // Turns null by itself if the window is deleted, which the plain pointer would not show.
    QPointer<TfHelp> Window(Help.get());

    Help->show();
    QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
    // The button must hide the window, and the next show must bring back the same text.
    QTest::mouseClick(Close(), Qt::LeftButton);
    QVERIFY(Help->isHidden());

    Help->show();
    QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
    QCOMPARE(Memo()->toPlainText(), Text);

    // The close box goes through close(), as does any other closing.
    QVERIFY(Help->close());
    // A deletion asked for with deleteLater waits for the event loop. Delivering it here makes
    // sure that the next line would notice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Window);
    QVERIFY(Help->isHidden());

    Help->show();
    QVERIFY(QTest::qWaitForWindowExposed(Help.get()));
    QCOMPARE(Memo()->toPlainText(), Text);
}

void TestHelp::aboutText() {
    QCOMPARE(AboutTitle(), QStringLiteral("About \"Vantrel\""));

    const QString Text = AboutText();
    // Three of each sign and four parts when split at the pair mean that no carriage return or
    // newline stands alone.
    QCOMPARE(Text.count('\n'), 3);
    QCOMPARE(Text.count('\r'), 3);
    const QStringList Lines = Text.split(QStringLiteral("\r\n"));
    QCOMPARE(Lines.size(), 4);
    QCOMPARE(Lines.at(0), QStringLiteral("Vantrel:"));
    QCOMPARE(Lines.at(1), QStringLiteral("Free PC Poker game for 1 player."));
    QCOMPARE(Lines.at(2), QString());
    // The version and the month of the release, both from the build files.
    static const QRegularExpression Credit(QStringLiteral(
        "^Version 1\\.0\\.0, written by the Vantrel developers, (January|February|March|April|May|"
        "June|July|August|September|October|November|December) 20\\d\\d\\.$"));
    // On failure the whole line is printed, as the pattern alone would not show what differs.
    QVERIFY2(Credit.match(Lines.at(3)).hasMatch(), qPrintable(Lines.at(3)));
}

// Runs the real event loop: closing the main window must end it although help is shown,
// and the help window closes with it.
void TestHelp::helpDoesNotKeepTheProgramAlive() {
    QWidget Main;
    Main.show();
    Help->show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    QVERIFY(QTest::qWaitForWindowExposed(Help.get()));

    // Runs once the event loop below has started, so the close happens inside it.
    QTimer::singleShot(0, &Main, &QWidget::close);
    QTimer Deadline;
    Deadline.setSingleShot(true);
    // If the help window kept the loop running, this would end it after five seconds with code 1,
    // and the comparison below would fail instead of hanging.
    connect(&Deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    Deadline.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(Help->isHidden());
}

// Starts the application object that the widgets need before any test runs.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
