/*
 * Plays the poker window with seeded random clicks, bets and menu commands, and holds it against a
 * separate model of what the player should see. A step notes how many message boxes have been
 * seen, acts on the window, brings the model up to date and lists the boxes it expects. The check
 * that follows reads the window and reports the differences as text, empty when there are none. A
 * check belongs to the step just before it, because both share the expected boxes and the faults
 * noted on the way. Commands and shuffles follow the same seed, and some runs damage card pictures
 * first.
 */
#include "desktop/onscreen.h"
#include "help/help.h"
#include "tests/tablefixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <utility>

namespace {

// BetClick picks these by position, so the order matters: 0 for an empty box, 1 for a bad bet, 2
// for too little money without credit, 3 for going past the credit.
const QStringList Refusals = {"Missing bet(s)!", "Invalid bet(s)!",
                              "Sorry, you are not allowed to get credit!",
                              "Sorry, you are going beyond your credit!"};

// What a player may put into a bet box: mostly bets that can be accepted, so that rounds
// go on and games end, and the rest of everything else.
const QStringList Inputs = {
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "3",
    "1",
    "6",
    "12",
    "99",
    "-1",
    "+2",
    "2a",
    "x",
    " 3",
    "123456",
    "00",
    "05",
    "9999",
    QString::fromUtf8("\u0663"), // Arabic-Indic three
    QString::fromUtf8("\u0969"), // Devanagari three
    QString::fromUtf8("\uFF13"), // fullwidth three
    QString::fromUtf8("\u00B2"), // superscript two
    QString::fromUtf8("1\u0663"),
};

// Reads one to four ASCII digits and gives nothing for any other text, the empty one included, so
// callers that treat an empty box differently test for it first. "05" gives 5 and "00" gives 0,
// while "2a", " 3" and "123456" give nothing. Four digits at most also keep toInt within range.
std::optional<int> Digits(const QString& Text) {
    static const QRegularExpression Pattern("^[0-9]{1,4}$");
    if (!Pattern.match(Text).hasMatch()) {
        return std::nullopt;
    }
    return Text.toInt();
}

// The whole game as the player can know it, kept apart from the window and compared with
// it after every command.
struct TModel {
    // The caption doubles as the phase of the round: Deal, then Bet, then Hit, then Deal again.
    // The commands below decide by it what the window may accept.
    QString Caption = "Deal";
    int Balance = 100;
    int NumHands = 5;
    // -1 stands for no default bet; otherwise it is 1 to 5.
    int DefaultBet = -1;
    int DeckSize = 52;
    bool Discard = false;
    bool FaceUp = false;
    bool Credit = false;
    // Goes false with the first click on the enabled action button and comes back with a new game,
    // so credit can be switched only before play begins.
    bool CreditEnabled = true;
    // False from a game over until the next new game.
    bool ActionEnabled = true;
    bool HelpShown = false;
    // Indexed by hand, then by card. A mark means hold or discard depending on Discard; see
    // HitClick.
    std::array<std::array<bool, 5>, 5> Marked{};
    bool CardsOnView = false; // from a Bet until the table is laid anew

    void ClearMarks() { Marked = {}; }
    // Leaves Caption and the settings alone: a new game started at Hit stays at Hit, with the
    // marks gone and the balance back at 100.
    void NewGame() {
        CardsOnView = false;
        Balance = 100;
        CreditEnabled = true;
        ActionEnabled = true;
        ClearMarks();
    }
};

// The program's help window for the life of one run.
struct THelpWindow {
    // Check reads the help window through this global pointer, so one of these must live as long
    // as the run does.
    THelpWindow() { fHelp = &Help; }
    // The destructor's body runs before the member Help is destroyed, so the pointer is already
    // null when the window goes.
    ~THelpWindow() { fHelp = nullptr; }
    // A copy going out of scope would clear the global pointer while the first window still lived.
    THelpWindow(const THelpWindow&) = delete;
    THelpWindow& operator=(const THelpWindow&) = delete;
    TfHelp Help;
};

// One run over one window. It keeps references to the window and the box closer, so both must
// outlive it, and its model starts from the defaults of TModel, so the window must be in that
// state too.
class TFuzzRun {
public:
    // Broken holds the numbers of the cards whose picture files were damaged; the expected
    // pictures and failure boxes are worked out from it.
    TFuzzRun(TfPoker& W, TBoxCloser& Closer, uint32_t Seed, QSet<int> Broken)
        : W(W), Closer(Closer), Pick(Seed), Broken(std::move(Broken)) {}

    // Runs one random command; returns its description.
    QString Step() {
        // Boxes up to this count belong to earlier commands and were compared then; Check looks
        // only at those that came after.
        SeenBefore = Closer.Seen.size();
        Expected.clear();
        StepFaults.clear();
        // Out of 100 rolls, 30 go to the action button, 22 to cards, 25 to bet boxes and 23 to the
        // menu.
        const int Kind = Below(100);
        if (Kind < 30) {
            return ActionClick();
        }
        if (Kind < 52) {
            return CardClick();
        }
        if (Kind < 77) {
            return BetInput();
        }
        return MenuCommand();
    }

    // Empty when every invariant holds, else what broke.
    QString Check() const {
        // Starts from what the step itself found wrong, such as a payout that does not fit the
        // cards, and adds the differences visible now.
        QStringList Faults = StepFaults;
        const auto Fault = [&Faults](const QString& Text) { Faults << Text; };

        // Message boxes: exactly those the command should have shown.
        QStringList Seen;
        for (qsizetype i = SeenBefore; i < Closer.Seen.size(); ++i) {
            const TSeenBox& Box = Closer.Seen[i];
            Seen << QString("%1|%2|%3").arg(Box.Title, Box.Text).arg(int(Box.Icon));
        }
        // Boxes can be paired by index only when the counts agree. Otherwise both lists stay as
        // they are and the comparison below reports them whole.
        if (Seen.size() == Expected.size()) {
            // A picture failure is known by its title, icon and file; the reason varies.
            for (qsizetype i = 0; i < Seen.size(); ++i) {
                // A matching box is replaced by the expected entry, so the exact comparison below
                // passes. For card 105 the entry is the prefix followed by "cmagedeck/105.png" in
                // quotes, and the seen text must contain that quoted name.
                if (Expected[i].startsWith(FailurePrefix) &&
                    Seen[i].startsWith("Vantrel|Unable to ") &&
                    Seen[i].contains(Expected[i].mid(FailurePrefix.size())) &&
                    Seen[i].endsWith(QString("|%1").arg(int(QMessageBox::Critical)))) {
                    Seen[i] = Expected[i];
                }
            }
        }
        // The order of the boxes counts as well as their contents.
        if (Seen != Expected) {
            Fault(QString("message boxes [%1], expected [%2]")
                      .arg(Seen.join("; "), Expected.join("; ")));
        }

        const QString Caption = W.btAction->text();
        if (Caption != "Deal" && Caption != "Bet" && Caption != "Hit") {
            Fault("caption " + Caption);
        }
        if (Caption != M.Caption) {
            Fault(QString("caption %1, expected %2").arg(Caption, M.Caption));
        }

        const QString BalanceText = W.edBalance->text();
        if (BalanceText != QString::number(M.Balance)) {
            Fault(QString("balance %1, expected %2").arg(BalanceText).arg(M.Balance));
        }
        // The limit cannot tighten under a negative balance, because the credit item changes only
        // between a new game and the first action click, while the balance is still 100.
        if (M.Balance < (W.mOptionsCredit->isChecked() ? -50 : 0)) {
            Fault(QString("balance %1 below its limit").arg(M.Balance));
        }

        if (W.btAction->isEnabled() != M.ActionEnabled) {
            Fault(QString("action button enabled %1").arg(W.btAction->isEnabled()));
        }
        if (W.mOptionsCredit->isEnabled() != M.CreditEnabled) {
            Fault(QString("credit item enabled %1").arg(W.mOptionsCredit->isEnabled()));
        }

        // Settings and their check marks.
        if (W.NumHands != M.NumHands || W.DefaultBet != M.DefaultBet || W.DeckSize != M.DeckSize) {
            Fault(QString("settings %1 hands, bet %2, %3 cards; expected %4, %5, %6")
                      .arg(W.NumHands)
                      .arg(W.DefaultBet)
                      .arg(W.DeckSize)
                      .arg(M.NumHands)
                      .arg(M.DefaultBet)
                      .arg(M.DeckSize));
        }
        // The item for n hands stands at index n - 1. It is compared with the window's own
        // setting, which was held against the model just above.
        const QAction* HandItems[] = {W.mOptionsHands1, W.mOptionsHands2, W.mOptionsHands3,
                                      W.mOptionsHands4, W.mOptionsHands5};
        for (int n = 1; n <= 5; ++n) {
            if (HandItems[n - 1]->isChecked() != (W.NumHands == n)) {
                Fault(QString("check mark of %1 hands against NumHands %2").arg(n).arg(W.NumHands));
            }
        }
        const QAction* BetItems[] = {W.mOptionsBetDefault1, W.mOptionsBetDefault2,
                                     W.mOptionsBetDefault3, W.mOptionsBetDefault4,
                                     W.mOptionsBetDefault5};
        for (int n = 1; n <= 5; ++n) {
            // With DefaultBet at -1 no n matches, so none of the five items may be checked.
            if (BetItems[n - 1]->isChecked() != (W.DefaultBet == n)) {
                Fault(
                    QString("check mark of bet %1 against DefaultBet %2").arg(n).arg(W.DefaultBet));
            }
        }
        if (W.mOptionsBetDefaultNone->isChecked() != (W.DefaultBet == -1)) {
            Fault(QString("check mark of no bet against DefaultBet %1").arg(W.DefaultBet));
        }
        if (W.mOptionsTwoDecks->isChecked() != (W.DeckSize == 104)) {
            Fault(QString("two-deck check mark against DeckSize %1").arg(W.DeckSize));
        }
        if (W.mOptionsDiscard->isChecked() != M.Discard ||
            W.mOptionsFaceUp->isChecked() != M.FaceUp ||
            W.mOptionsCredit->isChecked() != M.Credit) {
            Fault("discard, face-up or credit check mark");
        }

        // Rows of the hands in play, and only those, are shown; bet boxes hold digits only.
        for (size_t h = 0; h < 5; ++h) {
            const bool InPlay = int(h) < W.NumHands;
            for (const QWidget* Item :
                 {static_cast<QWidget*>(W.laBets[h]), static_cast<QWidget*>(W.edBets[h]),
                  static_cast<QWidget*>(W.edHands[h]), static_cast<QWidget*>(W.edPayOuts[h])}) {
                // Catches both mistakes at once: a hidden item of a hand in play and a shown item
                // of a hand out of play.
                if (Item->isHidden() == InPlay) {
                    Fault(QString("%1 shown %2 with %3 hands")
                              .arg(Item->objectName())
                              .arg(!Item->isHidden())
                              .arg(W.NumHands));
                }
            }
            const QString Bet = W.edBets[h]->text();
            // An empty box is fine, and so is a number too high to bet, such as 9999: that one is
            // refused when Bet is clicked, not while typing. More than four digits is a fault.
            if (!Bet.isEmpty() && !Digits(Bet)) {
                Fault(QString("bet box %1 holds \"%2\"").arg(h).arg(Bet));
            }
        }

        // Marks: the four bars of a slot alike, and as the clicks left them.
        for (size_t h = 0; h < 5; ++h) {
            for (size_t c = 0; c < 5; ++c) {
                for (const TShape* Bar : W.shBorders[h][c]) {
                    if (Bar->isVisible() != M.Marked[h][c]) {
                        Fault(QString("bars of card %1%2 shown %3, expected %4")
                                  .arg(h)
                                  .arg(c)
                                  .arg(Bar->isVisible())
                                  .arg(M.Marked[h][c]));
                        // One wrong bar is enough to report the card, so the other bars of the
                        // slot are skipped.
                        break;
                    }
                }
            }
        }

        // The deck: a full pack, each card once or twice.
        if ((W.DeckSize != 52 && W.DeckSize != 104) || !IsFullPack(W.Deck, W.DeckSize / 52)) {
            Fault(QString("deck of %1 cards is not a full pack").arg(W.Deck.size()));
        }
        // -1 is a legal position, and the highest is the index of the deck's last card.
        if (W.DeckPos < -1 || W.DeckPos >= int(W.Deck.size())) {
            Fault(QString("deck position %1").arg(W.DeckPos));
        }

        // The pictures stay under watch after Hit too, until the next Deal, a new game or an
        // accepted change of hands or default bet.
        if (M.CardsOnView) {
            CheckShown(SlotsInPlay(), Fault);
        }

        if (fHelp->isVisible() != M.HelpShown) {
            Fault(QString("help window shown %1").arg(fHelp->isVisible()));
        }
        return Faults.join("; ");
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. All choices of a run draw from the one generator:
    // adding, dropping or moving a call changes the commands that a seed produces from there on.
    // The distribution is not fixed by the C++ standard, so another standard library may play the
    // same seed differently.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Pick); }

    // Builds the same title, text and icon string that Check builds from a seen box, so the two
    // can be compared as plain text.
    void Expect(const QString& Title, const QString& Text, QMessageBox::Icon Icon) {
        Expected << QString("%1|%2|%3").arg(Title, Text).arg(int(Icon));
    }

    // The picture a slot shows: its face or the back; 0 for a face that cannot be read.
    int PictureOf(const THandCard& Slot) const {
        // Asked before the face is looked at, so a broken face lying face down counts as the back
        // and causes no failure.
        if (!Slot.FaceUp) {
            return BackNumber;
        }
        const int Number = CardNumber(Slot.Card());
        return Broken.contains(Number) ? 0 : Number;
    }

    // The failure box the first of these slots with a broken picture calls for.
    void ExpectFirstFailure(const QList<std::pair<size_t, size_t>>& Slots) {
        // The cards are read from the window, so this must run after the click that dealt them.
        for (const auto& [h, c] : Slots) {
            const THandCard& Slot = W.Hands[h][c];
            if (PictureOf(Slot) == 0) {
                ++PictureFailures;
                Expected << FailurePrefix +
                                QString("\"cmagedeck/%1.png\"").arg(CardNumber(Slot.Card()));
                // One command shows one failure box however many pictures are broken, so the order
                // of the slots decides which file is named.
                return;
            }
        }
    }

    // A template because the callers hand in different lambdas: Check collects into its own list,
    // HitClick into StepFaults.
    template <typename TFault>
    void CheckShown(const QList<std::pair<size_t, size_t>>& Slots, const TFault& Fault) const {
        for (const auto& [h, c] : Slots) {
            const int Shows = Shown(W.imCards[h][c]);
            // Hides the member list of the same name inside this loop. A broken picture is
            // expected to show as 0.
            const int Expected = PictureOf(W.Hands[h][c]);
            if (Shows != Expected) {
                Fault(QString("card %1%2 shows %3, expected %4")
                          .arg(h)
                          .arg(c)
                          .arg(Shows)
                          .arg(Expected));
            }
        }
    }

    // Hand by hand and card by card, the order in which ExpectFirstFailure looks for the first
    // broken picture. Two hands give ten slots, from 0,0 to 1,4.
    QList<std::pair<size_t, size_t>> SlotsInPlay() const {
        QList<std::pair<size_t, size_t>> Slots;
        for (size_t h = 0; h < size_t(W.NumHands); ++h) {
            for (size_t c = 0; c < 5; ++c) {
                Slots.append({h, c});
            }
        }
        return Slots;
    }

    // Everything a reset of the table does to the model.
    void ResetTable() {
        // Unlike NewGame this leaves the balance, the credit item and the action button as they
        // are.
        M.ClearMarks();
        M.CardsOnView = false;
    }

    QString ActionClick() {
        // Read before the click, which may change it.
        const QString Caption = W.btAction->text();
        const QString Description = "click " + Caption;
        if (!W.btAction->isEnabled()) {
            // After a game over the player tries the button, then starts a new game.
            if (Below(2) == 0) {
                // The model is left untouched here, so Check reports anything the disabled button
                // sets off.
                QTest::mouseClick(W.btAction, Qt::LeftButton);
                return Description + " (disabled)";
            }
            W.mGameNew->trigger();
            M.NewGame();
            return "menu mGameNew after game over";
        }
        // Holds for all three captions, even for a Bet that is then refused.
        M.CreditEnabled = false;
        if (Caption == "Deal") {
            QTest::mouseClick(W.btAction, Qt::LeftButton);
            ResetTable();
            // The deal stops at the first picture that fails: a broken face shown face up.
            QList<std::pair<size_t, size_t>> FaceUp;
            // With the option on, the first card of each hand in play is the one that may fail;
            // with it off the list stays empty and no failure is expected.
            if (M.FaceUp) {
                for (size_t h = 0; h < size_t(W.NumHands); ++h) {
                    FaceUp.append({h, 0});
                }
            }
            ExpectFirstFailure(FaceUp);
            // Expected was cleared at the start of the step, so an entry here can only be a
            // picture failure. The caption then stays at Deal and the player may deal again.
            M.Caption = Expected.isEmpty() ? "Bet" : "Deal";
            return Description;
        }
        if (Caption == "Bet") {
            return Description + BetClick();
        }
        return Description + HitClick();
    }

    // Works out the window's answer from the texts in the boxes, clicks, then compares. A refused
    // bet leaves balance and caption alone; an accepted one charges the total and moves on to Hit.
    QString BetClick() {
        // The refusal the bets in the boxes call for, the lowest-numbered faulty hand's.
        QString Refusal;
        std::array<int32_t, 5> Bets{};
        int Total = 0;
        QStringList Texts;
        // Runs from the last hand down to the first, so a later assignment belongs to a lower hand
        // and wins. With "7" in box 0 and nothing in box 1, the missing bet is noted first and
        // then replaced by the invalid one.
        for (int h = W.NumHands - 1; h >= 0; --h) {
            const QString Text = W.edBets[size_t(h)]->text();
            Texts.prepend(Text);
            if (Text.isEmpty()) {
                Refusal = Refusals[0];
            } else if (const auto Bet = Digits(Text); Bet && *Bet <= 5) {
                // Zero is an accepted bet, so "0" and "00" pass and add nothing to the total.
                Bets[size_t(h)] = *Bet;
                Total += *Bet;
            } else {
                Refusal = Refusals[1];
            }
        }
        if (Refusal.isEmpty()) {
            // Landing exactly on the limit is allowed. With credit, a balance of -48 takes a total
            // of 2, giving -50, but refuses 3. Without credit, a balance of 3 refuses a total of
            // 5.
            if (M.Credit && M.Balance - Total < -50) {
                Refusal = Refusals[3];
            } else if (!M.Credit && M.Balance - Total < 0) {
                Refusal = Refusals[2];
            }
        }
        // Clicked only after the expected answer is settled, so that the window's reaction cannot
        // influence it.
        QTest::mouseClick(W.btAction, Qt::LeftButton);
        const QString Description = QString(" [%1]").arg(Texts.join(","));
        if (!Refusal.isEmpty()) {
            Expect("Vantrel", Refusal, QMessageBox::Critical);
            return Description + " refused";
        }
        // The charge is what the game kept for the hands in play.
        int Charged = 0;
        for (int h = 0; h < W.NumHands; ++h) {
            Charged += W.AcceptedBets[size_t(h)];
        }
        // The whole arrays are compared, so hands out of play must have kept a bet of 0.
        if (W.AcceptedBets != Bets || Charged != Total) {
            StepFaults << QString("kept bets differ from the bets typed");
        }
        M.Balance -= Charged;
        // Unlike a Deal, a Bet moves on even when a picture fails.
        M.Caption = "Hit";
        M.CardsOnView = true;
        ExpectFirstFailure(SlotsInPlay());
        return Description + QString(" charged %1").arg(Charged);
    }

    // Clicks Hit, works out which cards were replaced, recounts the payout from the cards now on
    // the table and settles the balance. The marks in the model must still be those from before
    // the click.
    QString HitClick() {
        QTest::mouseClick(W.btAction, Qt::LeftButton);
        QList<std::pair<size_t, size_t>> Replaced;
        for (size_t h = 0; h < size_t(W.NumHands); ++h) {
            for (size_t c = 0; c < 5; ++c) {
                // With Discard off the marks hold cards and the unmarked ones go; with it on the
                // marked ones go. Marks on cards 0 and 3 replace 1, 2 and 4 in the first case, 0
                // and 3 in the second.
                if (M.Marked[h][c] == M.Discard) {
                    Replaced.append({h, c});
                }
            }
            // Cleared only after the row has been read, and only for hands in play; marks on other
            // hands last until the table is reset.
            M.Marked[h] = {};
        }
        ExpectFirstFailure(Replaced);
        // Needed besides the look in Check: after a new game at Hit the model no longer has cards
        // on view, and Check then skips the pictures.
        CheckShown(Replaced, [this](const QString& Text) { StepFaults << Text; });
        // The payout that the cards now on the table earn on the kept bets.
        int Payout = 0;
        for (int h = 0; h < W.NumHands; ++h) {
            TFiveCards Cards;
            for (size_t c = 0; c < 5; ++c) {
                const THandCard& Slot = W.Hands[size_t(h)][c];
                Cards[c] = Slot.Card();
            }
            // EvaluateHand needs a place for this second result; the payout does not use it.
            TFiveCards Sorted;
            if (const auto Pay =
                    LookupPayout(EvaluateHand(Cards, Sorted), W.AcceptedBets[size_t(h)])) {
                // A hand for which the lookup gives nothing adds nothing.
                Payout += Pay->Win;
            }
        }
        const QString Shown = W.edPayoutTotal->text();
        if (Shown != QString::number(Payout)) {
            StepFaults << QString("payout total %1, the cards earn %2").arg(Shown).arg(Payout);
        }
        // The shown total has just been compared with the recount, so a wrong one is already noted
        // as a fault.
        M.Balance += Shown.toInt();
        M.Caption = "Deal";
        ++Rounds;
        // Tested only here, after the payout. A balance of 3 with bets of 3 stands at 0 during
        // Hit, and the game ends only if nothing is won. With credit, 0 plays on and -50 ends it.
        // This box is listed after any picture failure, the order in which they must appear.
        if (M.Balance == (M.Credit ? -50 : 0)) {
            Expect("Game over",
                   "Sorry, but you have no more money left. Maybe, you will have more luck next "
                   "week. Bye.",
                   QMessageBox::Information);
            M.ActionEnabled = false;
            ++GamesOver;
        }
        return QString(" paid %1").arg(Shown);
    }

    // Picks from all five hands, also those out of play, and the model marks their cards just the
    // same.
    QString CardClick() {
        const int h = Below(5);
        const int c = Below(5);
        TCardImage* Image = W.imCards[size_t(h)][size_t(c)];
        const bool OnBar = Below(2) == 0;
        QPoint At;
        if (OnBar) {
            // A point of the 4-pixel band along one of the four edges.
            const int Across = Below(4);
            // The card is 71 by 96 pixels. The bands cover rows 0 to 3 and 92 to 95, and columns 0
            // to 3 and 67 to 70.
            switch (Below(4)) {
            case 0:
                At = {Below(71), Across};
                break;
            case 1:
                At = {Below(71), 92 + Across};
                break;
            case 2:
                At = {Across, Below(96)};
                break;
            default:
                At = {67 + Across, Below(96)};
                break;
            }
        } else {
            // Stays clear of the bands: columns 4 to 66 and rows 4 to 91.
            At = {4 + Below(63), 4 + Below(88)};
        }
        // Through the window, so whichever widget lies at the point takes the click.
        QTest::mouseClick(W.windowHandle(), Qt::LeftButton, {}, Image->mapTo(&W, At));
        // The bars of a marked card are shown and take a click on the edge, so it does not unmark
        // the card. On an unmarked card they are hidden and the same click reaches the picture and
        // marks it.
        const bool Blocked = OnBar && M.Marked[size_t(h)][size_t(c)];
        if (M.Caption == "Hit" && !Blocked) {
            M.Marked[size_t(h)][size_t(c)] = !M.Marked[size_t(h)][size_t(c)];
        }
        return QString("click %1 of card %2%3 at %4,%5")
            .arg(OnBar ? "bar" : "inside")
            .arg(h)
            .arg(c)
            .arg(At.x())
            .arg(At.y());
    }

    // Sends the characters as the text of key events, so digits without a key of their own, such
    // as the Arabic-Indic three, arrive like typed ones. The inputs need one QChar per character,
    // so none is split.
    static void SendText(QWidget* Box, const QString& Text) {
        for (const QChar Ch : Text) {
            QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Ch));
            QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(Ch));
            QApplication::sendEvent(Box, &Press);
            QApplication::sendEvent(Box, &Release);
        }
    }

    // Puts something into the box of a hand in play; the boxes of the other hands are hidden.
    QString BetInput() {
        const int h = Below(W.NumHands);
        QLineEdit* Box = W.edBets[size_t(h)];
        const QString Before = Box->text();
        QTest::mouseClick(Box, Qt::LeftButton);
        QString Description = QString("bet box %1: ").arg(h);
        // Three times in four the box is emptied first; otherwise the input joins whatever is
        // already there.
        const bool Clear = Below(4) != 0;
        if (Clear) {
            QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(Box, Qt::Key_Delete);
            Description += "clear, ";
        }
        // Of ten rolls, one enters nothing, two paste and seven type. Entering nothing without
        // clearing leaves the box as it was.
        const int How = Below(10);
        const QString Text = Inputs[Below(int(Inputs.size()))];
        if (How == 0) {
            Description += "empty";
        } else if (How <= 2) {
            QGuiApplication::clipboard()->setText(Text);
            QTest::keyClick(Box, Qt::Key_V, Qt::ControlModifier);
            Description += QString("paste \"%1\"").arg(Text);
        } else {
            SendText(Box, Text);
            Description += QString("type \"%1\"").arg(Text);
        }
        // At Hit the bets are already charged, so neither deleting, pasting nor typing may alter
        // the box.
        if (M.Caption == "Hit" && Box->text() != Before) {
            StepFaults << QString("bet box %1 changed at Hit").arg(h);
        }
        return Description + QString(" -> \"%1\"").arg(Box->text());
    }

    // Picks a menu item by weight, triggers it and applies to the model what the item may do in
    // the current phase. An item that is not allowed now leaves the model alone, so Check fails if
    // the window obeys it.
    QString MenuCommand() {
        struct TItem {
            QAction* Item;
            int Weight;
        };
        // Rare new games, so that games run long enough to end.
        const TItem Items[] = {
            {W.mGameNew, 1},
            {W.mGameExit, 1},
            {W.mOptionsHands1, 8},
            {W.mOptionsHands2, 8},
            {W.mOptionsHands3, 8},
            {W.mOptionsHands4, 8},
            {W.mOptionsHands5, 8},
            {W.mOptionsBetDefault1, 8},
            {W.mOptionsBetDefault2, 8},
            {W.mOptionsBetDefault3, 8},
            {W.mOptionsBetDefault4, 8},
            {W.mOptionsBetDefault5, 8},
            {W.mOptionsBetDefaultNone, 12},
            {W.mOptionsTwoDecks, 1},
            {W.mOptionsDiscard, 12},
            {W.mOptionsFaceUp, 12},
            {W.mOptionsCredit, 12},
            {W.mHelpHelp, 8},
            {W.mHelpAbout, 2},
        };
        int Sum = 0;
        for (const TItem& Entry : Items) {
            Sum += Entry.Weight;
        }
        // The weights add up to 141. Each entry passed takes its weight off the roll: a roll of 12
        // loses 1 for the new game, 1 for Exit and 8 for one hand, and the 2 left falls to two
        // hands. The roll is below the sum, so an item is always found.
        int Roll = Below(Sum);
        QAction* Item = nullptr;
        for (const TItem& Entry : Items) {
            if (Roll < Entry.Weight) {
                Item = Entry.Item;
                break;
            }
            Roll -= Entry.Weight;
        }
        const bool AtDeal = M.Caption == "Deal";
        const bool AtBet = M.Caption == "Bet";
        const QString Description = "menu " + Item->objectName();

        // Handled apart from the other items because the window closes and has to be brought back
        // for the steps that follow.
        if (Item == W.mGameExit) {
            Item->trigger();
            if (W.isVisible()) {
                StepFaults << QString("main window still shown after Exit");
            }
            // The bars are checked with isVisible, which is false for children of a hidden window,
            // so the window must be back before Check runs.
            W.show();
            if (!QTest::qWaitForWindowExposed(&W)) {
                StepFaults << QString("main window not shown again");
            }
            // Where the help window is the game's transient, it goes with it.
            M.HelpShown = M.HelpShown && CanPlaceWindows();
            return Description;
        }
        Item->trigger();
        if (Item == W.mGameNew) {
            M.NewGame();
        } else if (Item == W.mOptionsTwoDecks) {
            // Accepted in any phase and starts a new game, which is why its weight above is as low
            // as that of the new game item.
            M.DeckSize = M.DeckSize == 52 ? 104 : 52;
            M.NewGame();
        } else if (Item == W.mOptionsDiscard) {
            // May change even at Hit, which turns the meaning of marks already set around.
            M.Discard = !M.Discard;
        } else if (Item == W.mOptionsFaceUp) {
            // Has an effect only before a deal.
            M.FaceUp = AtDeal ? !M.FaceUp : M.FaceUp;
        } else if (Item == W.mOptionsCredit) {
            M.Credit = M.CreditEnabled ? !M.Credit : M.Credit;
        } else if (Item == W.mHelpHelp) {
            M.HelpShown = !M.HelpShown;
        } else if (Item == W.mHelpAbout) {
            Expect(AboutTitle(), AboutText(), QMessageBox::Information);
        } else if (Item == W.mOptionsBetDefaultNone) {
            // Ignored at Hit. Where it is accepted the table is cleared, even if no default was
            // set before.
            if (AtDeal || AtBet) {
                M.DefaultBet = -1;
                ResetTable();
            }
        } else {
            // The last character of the object name is the number: mOptionsHands3 gives 3. The
            // item without a number was dealt with above.
            const int N = Item->objectName().right(1).toInt();
            if (Item->objectName().startsWith("mOptionsHands") && AtDeal) {
                M.NumHands = N;
                ResetTable();
            } else if (Item->objectName().startsWith("mOptionsBetDefault") && (AtDeal || AtBet)) {
                M.DefaultBet = N;
                ResetTable();
            }
        }
        return Description;
    }

public:
    TModel M;
    int Rounds = 0;
    int GamesOver = 0;
    int PictureFailures = 0;

private:
    TfPoker& W;
    TBoxCloser& Closer;
    std::mt19937 Pick;
    QSet<int> Broken;
    // Marks an expected entry that Check compares by file name instead of by its full text.
    static inline const QString FailurePrefix = "picture failure|";
    qsizetype SeenBefore = 0;
    QStringList Expected;
    QStringList StepFaults;
};

} // namespace

class TestFuzz : public QObject {
    Q_OBJECT

private slots:
    // Both settings serve the whole test program; the message handler is put back in
    // cleanupTestCase.
    void initTestCase() {
        // Closing the main window on Exit must not end the test's own event loops.
        QApplication::setQuitOnLastWindowClosed(false);
        // The headless platform warns at every shown window; thousands of those would hide
        // the warnings that matter.
        PreviousHandler = qInstallMessageHandler(
            [](QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
                // All other messages go on to the handler that was installed before.
                if (!Text.startsWith("This plugin does not support")) {
                    PreviousHandler(Type, Context, Text);
                }
            });
    }
    void cleanupTestCase() { qInstallMessageHandler(PreviousHandler); }

    void randomCommands_data();
    void randomCommands();

private:
    // Static because the handler is a plain function pointer, so its lambda cannot capture
    // anything.
    static inline QtMessageHandler PreviousHandler = nullptr;
};

// Six rows of 3000 commands: four with whole pictures and two with eight broken faces.
void TestFuzz::randomCommands_data() {
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("broken");
    // Unsigned, as the last seed is too large for an int.
    for (const uint Seed : {1u, 20240607u, 77777u, 4242424242u}) {
        QTest::addRow("seed %u", Seed) << Seed << 3000 << 0;
    }
    // Games on a folder where some faces cannot be read.
    for (const uint Seed : {5u, 31337u}) {
        QTest::addRow("seed %u, broken faces", Seed) << Seed << 3000 << 8;
    }
}

// Damages the pictures, opens the window, then alternates Step and Check and stops at the first
// fault. The locals go in reverse order, so the help pointer is cleared before the game window is
// destroyed.
void TestFuzz::randomCommands() {
    QFETCH(uint, seed);
    QFETCH(int, steps);
    QFETCH(int, broken);
    TPictureFolder Pictures;
    QSet<int> Broken;
    // A generator of its own, so choosing the damage uses up none of the draws for the commands.
    std::mt19937 Damages(seed);
    const QStringList Kinds = {"missing",     "empty",         "not a PNG",
                               "cut short",   "bad checksum",  "directory",
                               "FIFO",        "dangling link", "too large to decode",
                               "procfs link", "sysfs link"};
    // Draws until enough different cards are hit. Numbers run from 101 to 152, so a row asking for
    // more than 52 would never finish.
    while (Broken.size() < broken) {
        const int Number = 101 + int(Damages() % 52);
        if (!Broken.contains(Number)) {
            Broken.insert(Number);
            DamagePicture(Pictures, QString("cmagedeck/%1.png").arg(Number),
                          Kinds[int(Damages() % uint(Kinds.size()))]);
        }
    }
    TBoxCloser Closer;
    auto Window = NewWindow();
    const THelpWindow Help;
    TfPoker& W = *Window;
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));

    // The deck's shuffles follow the seed as well, so a failing seed replays exactly.
    SeedRandom(seed);
    // Comes after the seeding and puts the window into the state from which the model starts.
    W.mGameNew->trigger();
    TFuzzRun Run(W, Closer, seed, Broken);
    QStringList Recent;
    QElapsedTimer Clock;
    Clock.start();
    for (int Step = 1; Step <= steps; ++Step) {
        // The step runs inside this expression, so its description is on record before Check. The
        // last eight commands are kept for the failure message.
        Recent << QString("%1: %2").arg(Step).arg(Run.Step());
        if (Recent.size() > 8) {
            Recent.removeFirst();
        }
        if (const QString Fault = Run.Check(); !Fault.isEmpty()) {
            QFAIL(qPrintable(QString("seed %1, step %2: %3\nlast commands:\n  %4")
                                 .arg(seed)
                                 .arg(Step)
                                 .arg(Fault, Recent.join("\n  "))));
        }
    }
    qInfo("seed %u: %d commands in %lld ms, %d rounds, %d games over, %d picture failures", seed,
          steps, static_cast<long long>(Clock.elapsed()), Run.Rounds, Run.GamesOver,
          Run.PictureFailures);
    // A folder with broken faces must have put the failure path to work.
    QVERIFY(broken == 0 || Run.PictureFailures > 0);
}

// The test class is declared in this source file, so its moc output is included right below.
QTEST_MAIN(TestFuzz)
#include "test_fuzz.moc"
