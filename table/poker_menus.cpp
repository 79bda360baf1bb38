/*
 * Carries out the game and option menu commands. The numbered items share SetNumHands and
 * SetDefaultBet, which check the button's caption, move the check mark, store the setting and
 * reset the table. Discard, face-up and credit live in their check marks, which the round's steps
 * read.
 */
#include "table/poker.h"

#include "widgets/colors.h"

void TfPoker::mGameExitClick() {
    close();
}

void TfPoker::SetNumHands(int32_t N) {
    // The steps loop up to NumHands, so it must stay fixed from Deal to Hit: going from 3 hands to
    // 5 in between would bring in two that were never dealt.
    if (btAction->text() != CaptionDeal) {
        return;
    }
    const QAction* Chosen = findChild<QAction*>(QString("mOptionsHands%1").arg(N));
    for (QAction* Item :
         {mOptionsHands1, mOptionsHands2, mOptionsHands3, mOptionsHands4, mOptionsHands5}) {
        Item->setChecked(Item == Chosen);
    }
    NumHands = N;
    ResetTable(true);
}

void TfPoker::mOptionsHands1Click() {
    SetNumHands(1);
}
void TfPoker::mOptionsHands2Click() {
    SetNumHands(2);
}
void TfPoker::mOptionsHands3Click() {
    SetNumHands(3);
}
void TfPoker::mOptionsHands4Click() {
    SetNumHands(4);
}
void TfPoker::mOptionsHands5Click() {
    SetNumHands(5);
}

// N is 1 to 5, or -1 for "None".
void TfPoker::SetDefaultBet(int32_t N) {
    // Refused at "Hit", when the boxes hold bets already charged.
    if (btAction->text() != CaptionDeal && btAction->text() != CaptionBet) {
        return;
    }
    const QAction* Chosen = N == -1 ? mOptionsBetDefaultNone
                                    : findChild<QAction*>(QString("mOptionsBetDefault%1").arg(N));
    for (QAction* Item : {mOptionsBetDefault1, mOptionsBetDefault2, mOptionsBetDefault3,
                          mOptionsBetDefault4, mOptionsBetDefault5, mOptionsBetDefaultNone}) {
        Item->setChecked(Item == Chosen);
    }
    DefaultBet = N;
    // Passing false keeps dealt cards on view but overwrites typed bets: with 3 hands and N = 2,
    // three boxes show 2 and the total 6.
    ResetTable(false);
}

void TfPoker::mOptionsBetDefault1Click() {
    SetDefaultBet(1);
}
void TfPoker::mOptionsBetDefault2Click() {
    SetDefaultBet(2);
}
void TfPoker::mOptionsBetDefault3Click() {
    SetDefaultBet(3);
}
void TfPoker::mOptionsBetDefault4Click() {
    SetDefaultBet(4);
}
void TfPoker::mOptionsBetDefault5Click() {
    SetDefaultBet(5);
}
void TfPoker::mOptionsBetDefaultNoneClick() {
    SetDefaultBet(-1);
}

void TfPoker::mOptionsTwoDecksClick() {
    const bool WasChecked = mOptionsTwoDecks->isChecked();
    mOptionsTwoDecks->setChecked(!WasChecked);
    DeckSize = WasChecked ? 52 : 104;
    // Only a new game rebuilds the deck, so changing its size also puts the balance back to 100.
    mGameNew->trigger();
}

void TfPoker::mOptionsDiscardClick() {
    const bool WasChecked = mOptionsDiscard->isChecked();
    mOptionsDiscard->setChecked(!WasChecked);
    // WasChecked is the state before the toggle. Unchecked, HitStep replaces the unmarked cards,
    // so green marks those kept; checked, it replaces the marked ones, shown red.
    const QColor Color = ColorFromWord(WasChecked ? clKeepGreen : clDiscardRed);
    for (auto& Hand : shBorders) {
        for (auto& Card : Hand) {
            for (TShape* Bar : Card) {
                Bar->SetBrushColor(Color);
                Bar->SetPenColor(Color);
            }
        }
    }
}

void TfPoker::mOptionsFaceUpClick() {
    if (btAction->text() != CaptionDeal) {
        return;
    }
    mOptionsFaceUp->setChecked(!mOptionsFaceUp->isChecked());
}

void TfPoker::mOptionsCreditClick() {
    mOptionsCredit->setChecked(!mOptionsCredit->isChecked());
}
