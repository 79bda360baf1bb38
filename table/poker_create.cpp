/*
 * Builds the table window and starts its first game. The constructor's order matters: setupUi
 * makes the controls, BuildLayout sets fonts, names and size, ConnectHandlers wires menus, button
 * and cards, and FormCreate fills the control arrays, adds the selection bars and triggers the
 * new-game item. That trigger reaches mGameNewClick because the handlers are connected by then,
 * and the reset it runs needs the arrays filled. Code that runs before FormCreate therefore looks
 * controls up by name.
 */
#include "table/poker.h"

#include "cards/ticks.h"
#include "desktop/failure.h"
#include "desktop/menubar.h"
#include "desktop/onscreen.h"
#include "desktop/reader.h"
#include "widgets/captions.h"
#include "widgets/colors.h"
#include "widgets/focusring.h"
#include "widgets/menuitem.h"

#include <QApplication>
#include <QLayout>
#include <QRegularExpressionValidator>

TfPoker* fPoker = nullptr;

namespace {

// How thick the selection bars along the inside edges of a card are, in pixels.
constexpr int BarWidth = 4;

} // namespace

TfPoker::TfPoker(QWidget* Parent) : QMainWindow(Parent) {
    // The first window keeps the registration; CardClick reads the button's caption through this
    // pointer.
    if (fPoker == nullptr) {
        fPoker = this;
    }
    setupUi(this);
    BuildLayout();
    ConnectHandlers();
    FormCreate();
}

TfPoker::~TfPoker() {
    // Destroying a window that never registered must not unset the one that did.
    if (fPoker == this) {
        fPoker = nullptr;
    }
}

void TfPoker::BuildLayout() {
    // CustomizeWindowHint drops the default title bar buttons, so only the hints listed here
    // apply, and maximise is not among them.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The menu bar and the button show the window's font, the line edits theirs.
    const QFont EditFont = SetTableFonts(this, *this);
    // The layout's label widths were measured in a narrower typeface.
    FitCaptions({StaticText1, laBet0, laBet1, laBet2, laBet3, laBet4, Label10, Label11},
                {font(), EditFont});

    // Typing admits ASCII digits only, at most four; texts the program writes are shown whole.
    auto* Digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), this);
    for (QLineEdit* Box :
         {edBet0, edBet1, edBet2, edBet3, edBet4, edBalance, edPayoutTotal, edBetTotal}) {
        Box->setValidator(Digits);
    }

    // Names for assistive technology; a card slot's name goes on with what it shows.
    for (int h = 0; h < 5; ++h) {
        // Spoken names count from 1 while the form's names count from 0: imCard00 becomes "Hand 1,
        // card 1".
        const QString Hand = QString::number(h + 1);
        for (int c = 0; c < 5; ++c) {
            findChild<TCardImage*>(QString("imCard%1%2").arg(h).arg(c))
                ->SetPlace(QString("Hand %1, card %2").arg(Hand).arg(c + 1));
        }
        findChild<QLineEdit*>(QString("edBet%1").arg(h))->setAccessibleName("Bet, hand " + Hand);
        findChild<QLineEdit*>(QString("edHand%1").arg(h))
            ->setAccessibleName("Result, hand " + Hand);
        findChild<QLineEdit*>(QString("edPayOut%1").arg(h))
            ->setAccessibleName("Payout, hand " + Hand);
    }
    edBetTotal->setAccessibleName("Total bet");
    edPayoutTotal->setAccessibleName("Total payout");
    edBalance->setAccessibleName("Balance");

    // The keyboard focus shows plainly wherever it is, the menu bar included.
    new TFocusRing(centralWidget(), {edBet0, edBet1, edBet2, edBet3, edBet4, btAction});
    ShowMenuBarFocus(mMenu);

    // The client area below the menu bar is exactly 866 x 680.
    centralWidget()->setAutoFillBackground(true);
    resize(866, 680 + mMenu->sizeHint().height());
    // Carries out the pending layout now rather than once events run, so the steps below work with
    // settled sizes.
    layout()->activate();
    PlaceWindow(this, {199, 56});
    RefuseMaximise(this);
    KeepModalInFront(this);
}

void TfPoker::ConnectHandlers() {
    const std::pair<QAction*, void (TfPoker::*)()> Items[] = {
        {mGameNew, &TfPoker::mGameNewClick},
        {mGameExit, &TfPoker::mGameExitClick},
        {mOptionsHands1, &TfPoker::mOptionsHands1Click},
        {mOptionsHands2, &TfPoker::mOptionsHands2Click},
        {mOptionsHands3, &TfPoker::mOptionsHands3Click},
        {mOptionsHands4, &TfPoker::mOptionsHands4Click},
        {mOptionsHands5, &TfPoker::mOptionsHands5Click},
        {mOptionsBetDefault1, &TfPoker::mOptionsBetDefault1Click},
        {mOptionsBetDefault2, &TfPoker::mOptionsBetDefault2Click},
        {mOptionsBetDefault3, &TfPoker::mOptionsBetDefault3Click},
        {mOptionsBetDefault4, &TfPoker::mOptionsBetDefault4Click},
        {mOptionsBetDefault5, &TfPoker::mOptionsBetDefault5Click},
        {mOptionsBetDefaultNone, &TfPoker::mOptionsBetDefaultNoneClick},
        {mOptionsTwoDecks, &TfPoker::mOptionsTwoDecksClick},
        {mOptionsDiscard, &TfPoker::mOptionsDiscardClick},
        {mOptionsFaceUp, &TfPoker::mOptionsFaceUpClick},
        {mOptionsCredit, &TfPoker::mOptionsCreditClick},
        {mHelpHelp, &TfPoker::mHelpHelpClick},
        {mHelpAbout, &TfPoker::mHelpAboutClick},
    };
    for (const auto& [Item, Handler] : Items) {
        // The init-capture copies the member pointer out of the structured binding, which a C++17
        // lambda cannot capture by name, and the copy outlives the local Items array.
        ConnectMenuItem(Item, this, [this, Handler = Handler] {
            RunGuarded(this, [this, Handler] { (this->*Handler)(); });
            DescribeHands();
        });
    }
    connect(btAction, &QPushButton::clicked, this, [this] {
        // Caption and focus are taken before the step runs, since it may change both: a Deal turns
        // the caption to "Bet" and moves the focus to edBet0. TellStep compares them with what it
        // finds afterwards, and says nothing if the caption stayed, as after a refused bet.
        const QString Caption = btAction->text();
        QWidget* Focus = QApplication::focusWidget();
        LetGo(Focus);
        RunGuarded(this, [this] { btActionClick(); });
        DescribeHands();
        TellStep(Caption, Focus);
    });
    // A filter sees a key press before the widget does, so eventFilter can turn Return into a
    // click of the button, or a digit into a click on a card.
    for (QWidget* Target : {edBet0, edBet1, edBet2, edBet3, edBet4}) {
        Target->installEventFilter(this);
    }
    btAction->installEventFilter(this);

    using TCardHandler = void (TfPoker::*)();
    // Indexed like imCards, hand first and then card, so the entry at [2][3] must be
    // imCard23Click.
    const TCardHandler CardHandlers[5][5] = {
        {&TfPoker::imCard00Click, &TfPoker::imCard01Click, &TfPoker::imCard02Click,
         &TfPoker::imCard03Click, &TfPoker::imCard04Click},
        {&TfPoker::imCard10Click, &TfPoker::imCard11Click, &TfPoker::imCard12Click,
         &TfPoker::imCard13Click, &TfPoker::imCard14Click},
        {&TfPoker::imCard20Click, &TfPoker::imCard21Click, &TfPoker::imCard22Click,
         &TfPoker::imCard23Click, &TfPoker::imCard24Click},
        {&TfPoker::imCard30Click, &TfPoker::imCard31Click, &TfPoker::imCard32Click,
         &TfPoker::imCard33Click, &TfPoker::imCard34Click},
        {&TfPoker::imCard40Click, &TfPoker::imCard41Click, &TfPoker::imCard42Click,
         &TfPoker::imCard43Click, &TfPoker::imCard44Click},
    };
    for (int h = 0; h < 5; ++h) {
        for (int c = 0; c < 5; ++c) {
            auto* Image = findChild<TCardImage*>(QString("imCard%1%2").arg(h).arg(c));
            const TCardHandler Handler = CardHandlers[h][c];
            connect(Image, &TCardImage::clicked, this, [this, Handler] {
                RunGuarded(this, [this, Handler] { (this->*Handler)(); });
                DescribeHands();
            });
        }
    }
}

void TfPoker::FormCreate() {
    for (size_t h = 0; h < 5; ++h) {
        for (size_t c = 0; c < 5; ++c) {
            // The form's object names must keep to these patterns: findChild returns null for a
            // name it does not find, and the pointers are used unchecked from here on.
            imCards[h][c] = findChild<TCardImage*>(QString("imCard%1%2").arg(h).arg(c));
        }
        laBets[h] = findChild<QLabel*>(QString("laBet%1").arg(h));
        edBets[h] = findChild<QLineEdit*>(QString("edBet%1").arg(h));
        edHands[h] = findChild<QLineEdit*>(QString("edHand%1").arg(h));
        edPayOuts[h] = findChild<QLineEdit*>(QString("edPayOut%1").arg(h));
    }

    // Created after the layout, so the bars lie above the cards and take the clicks on them.
    for (size_t h = 0; h < 5; ++h) {
        for (size_t c = 0; c < 5; ++c) {
            // geometry() is relative to the image's parent, and the same numbers place the bars
            // inside centralWidget(), so both must share one coordinate system. The four bars
            // follow the k order of TBarGroup; the bottom one starts BarWidth above the card's
            // lower edge.
            const QRect Card = imCards[h][c]->geometry();
            const QRect Bars[4] = {
                {Card.left(), Card.top(), CardWidth, BarWidth},
                {Card.left(), Card.top() + CardHeight - BarWidth, CardWidth, BarWidth},
                {Card.left(), Card.top(), BarWidth, CardHeight},
                {Card.left() + CardWidth - BarWidth, Card.top(), BarWidth, CardHeight},
            };
            for (size_t k = 0; k < 4; ++k) {
                auto* Bar = new TShape(centralWidget());
                Bar->setGeometry(Bars[k]);
                Bar->SetBrushColor(ColorFromWord(clKeepGreen));
                Bar->SetPenColor(ColorFromWord(clKeepGreen));
                // Without an explicit hide() a child widget appears together with its window, and
                // every card would start out marked.
                Bar->hide();
                shBorders[h][c][k] = Bar;
            }
            // A card is marked while its bars are shown; its image reads the mark at the top
            // bar, for the draw and for its checked state alike.
            imCards[h][c]->SetBar(shBorders[h][c][0]);
        }
    }

    // mGameNewClick reads all three settings, so they are set before the trigger below. DefaultBet
    // -1 means none and leaves the bet boxes empty. The menus' check marks are not touched here,
    // so those in the form have to agree with these values.
    DeckSize = 52;
    NumHands = 5;
    DefaultBet = -1;
    // Seeded before the trigger, which shuffles the first deck.
    SeedRandom(TickCount());
    // Going through the menu item rather than calling the handler also runs DescribeHands, so the
    // bet boxes describe their hands from the start.
    mGameNew->trigger();
}

void TfPoker::mGameNewClick() {
    // The first click of the action button disables the credit item, so credit can be switched
    // only between a new game and its first step. The button itself is disabled when HitStep finds
    // the game over, and comes back here.
    mOptionsCredit->setEnabled(true);
    btAction->setEnabled(true);
    Balance = 100;
    edBalance->setText(QString::number(Balance));
    // Bets charged in the previous game must not carry over into this one.
    AcceptedBets.fill(0);
    ResetTable(true);
    BuildDeck(Deck, DeckSize);
    ShuffleDeck(Deck);
    // DrawCard advances DeckPos before it reads a card, so -1 stands just before index 0.
    DeckPos = -1;
}

void TfPoker::MessageBox(const QString& Text, const QString& Title, QMessageBox::Icon Kind) {
    QMessageBox Box(Kind, Title, Text, QMessageBox::Ok, this);
    // exec() returns only when the box is closed, so BetStep can focus the faulty bet box after
    // this call.
    Box.exec();
    // Give the table back the input, so the focus that the caller sets takes effect.
    activateWindow();
}
