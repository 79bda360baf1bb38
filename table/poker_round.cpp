#include "table/poker.h"

#include "platform/failure.h"
#include "platform/strtoint.h"

namespace {

constexpr int32_t CreditLimit = -50;

} // namespace

void TfPoker::btActionClick() {
    mOptionsCredit->setEnabled(false);
    if (btAction->text() == CaptionDeal) {
        DealStep();
    } else if (btAction->text() == CaptionBet) {
        BetStep();
    } else {
        HitStep();
    }
}

// A bet box the program focuses takes the next key typed in place of its text.
void TfPoker::FocusBet(int32_t h) {
    edBets[size_t(h)]->setFocus();
    edBets[size_t(h)]->selectAll();
}

// Every card dealt or drawn into a slot comes from the next place in the deck.
void TfPoker::DrawCard(int32_t h, int32_t c) {
    DeckPos = NextCard(Deck, DeckPos);
    const TCard& Card = Deck[size_t(DeckPos)];
    THandCard& Slot = Hands[size_t(h)][size_t(c)];
    Slot.Suit = Card.Suit;
    Slot.Value = Card.Value;
}

// Bet and Hit finish their work whatever the pictures do: a card whose picture cannot be
// read leaves its slot empty, and the step's first such failure is reported at its end.
void TfPoker::ShowCard(int32_t h, int32_t c, QString& Failure) {
    try {
        DisplayCard(h, c);
    } catch (const std::exception& Error) {
        if (Failure.isEmpty()) {
            Failure = QString::fromUtf8(Error.what());
        }
    }
}

void TfPoker::ReportShowFailure(const QString& Failure) {
    if (!Failure.isEmpty()) {
        ReportFailure(this, Failure);
    }
}

void TfPoker::DealStep() {
    ResetTable(true);
    for (int32_t h = 0; h < NumHands; ++h) {
        for (int32_t c = 0; c < 5; ++c) {
            DrawCard(h, c);
            if (c == 0) {
                Hands[size_t(h)][0].FaceUp = mOptionsFaceUp->isChecked();
            }
            DisplayCard(h, c);
        }
    }
    FocusBet(0);
    btAction->setText(CaptionBet);
}

void TfPoker::BetStep() {
    int32_t Total = 0;
    QString Message;
    int32_t Faulty = 0;
    std::array<int32_t, 5> Bets{};
    int32_t NewBalance = StrToInt(edBalance->text());

    // Walked downwards, so the fault that remains is the lowest-numbered hand's.
    for (int32_t h = NumHands - 1; h >= 0; --h) {
        const QString Text = edBets[size_t(h)]->text();
        if (Text.isEmpty()) {
            Message = "Missing bet(s)!";
            Faulty = h;
            continue;
        }
        const int32_t Bet = StrToInt(Text);
        if (Bet >= 0 && Bet <= 5) {
            Total += Bet;
            Bets[size_t(h)] = Bet;
        } else {
            Message = "Invalid bet(s)!";
            Faulty = h;
        }
    }

    if (Message.isEmpty()) {
        edBetTotal->setText(QString::number(Total));
        NewBalance -= Total;
        if (mOptionsCredit->isChecked() && NewBalance < CreditLimit) {
            Message = "Sorry, you are going beyond your credit!";
            Faulty = 0;
        } else if (!mOptionsCredit->isChecked() && NewBalance < 0) {
            Message = "Sorry, you are not allowed to get credit!";
            Faulty = 0;
        }
    }

    if (!Message.isEmpty()) {
        MessageBox(Message, GameTitle, QMessageBox::Critical);
        FocusBet(Faulty);
        return;
    }

    // The round moves on before any picture is read, so a picture that fails to load
    // cannot leave the bets charged while the button still asks for them.
    edBalance->setText(QString::number(NewBalance));
    AcceptedBets = Bets;
    for (int32_t h = 0; h < NumHands; ++h) {
        edBets[size_t(h)]->setReadOnly(true);
        for (THandCard& Slot : Hands[size_t(h)]) {
            Slot.FaceUp = true;
        }
    }
    btAction->setText(CaptionHit);
    QString Failure;
    for (int32_t h = 0; h < NumHands; ++h) {
        for (int32_t c = 0; c < 5; ++c) {
            ShowCard(h, c, Failure);
        }
    }
    ReportShowFailure(Failure);
}

void TfPoker::HitStep() {
    QString Failure;
    for (int32_t h = 0; h < NumHands; ++h) {
        for (int32_t c = 0; c < 5; ++c) {
            // Marked while its bars are shown, as the card's image reads at the top bar.
            const bool Marked = imCards[size_t(h)][size_t(c)]->Marked();
            if (mOptionsDiscard->isChecked() == Marked) {
                DrawCard(h, c);
                ShowCard(h, c, Failure);
            }
            for (TShape* Bar : shBorders[size_t(h)][size_t(c)]) {
                Bar->hide();
            }
        }
    }

    int32_t Payout = 0;
    int32_t NewBalance = StrToInt(edBalance->text());
    for (int32_t h = 0; h < NumHands; ++h) {
        TFiveCards Cards;
        for (size_t c = 0; c < 5; ++c) {
            Cards[c] = Hands[size_t(h)][c].Card();
        }
        const std::string Category = EvaluateHand(Cards, EvalCards);
        edHands[size_t(h)]->setText(QString::fromStdString(Category));
        if (const auto Pay = LookupPayout(Category, AcceptedBets[size_t(h)])) {
            edPayOuts[size_t(h)]->setText(
                QString("Wins %1 x %2").arg(AcceptedBets[size_t(h)]).arg(Pay->Multiplier));
            Payout += Pay->Win;
        }
    }
    NewBalance += Payout;
    edBalance->setText(QString::number(NewBalance));
    edPayoutTotal->setText(QString::number(Payout));
    btAction->setText(CaptionDeal);
    for (QLineEdit* Box : edBets) {
        Box->setReadOnly(false);
    }
    ReportShowFailure(Failure);

    const bool Credit = mOptionsCredit->isChecked();
    if ((Credit && NewBalance == CreditLimit) || (!Credit && NewBalance == 0)) {
        MessageBox("Sorry, but you have no more money left. Maybe, you will have more luck next "
                   "week. Bye.",
                   "Game over", QMessageBox::Information);
        btAction->setEnabled(false);
    }
}
