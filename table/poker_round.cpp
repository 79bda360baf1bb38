#include "table/poker.h"

#include "cards/rules.h"
#include "desktop/failure.h"
#include "text/strtoint.h"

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
    const int32_t Balance = StrToInt(edBalance->text());
    // Converted from the highest hand down: of several boxes that hold no number, the
    // highest-numbered one's fails.
    std::vector<std::optional<int32_t>> Bets(static_cast<size_t>(NumHands));
    for (int32_t h = NumHands - 1; h >= 0; --h) {
        const QString Text = edBets[size_t(h)]->text();
        if (!Text.isEmpty()) {
            Bets[size_t(h)] = StrToInt(Text);
        }
    }
    const TBetCheck Check = CheckBets(Bets, Balance, mOptionsCredit->isChecked());
    if (Check.Total) {
        edBetTotal->setText(QString::number(*Check.Total));
    }
    if (!Check.Message.empty()) {
        MessageBox(QString::fromStdString(Check.Message), GameTitle, QMessageBox::Critical);
        FocusBet(Check.Faulty);
        return;
    }

    // The round moves on before any picture is read, so a picture that fails to load
    // cannot leave the bets charged while the button still asks for them.
    edBalance->setText(QString::number(Check.Balance));
    AcceptedBets.fill(0);
    for (int32_t h = 0; h < NumHands; ++h) {
        AcceptedBets[size_t(h)] = *Bets[size_t(h)];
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
            // A marked card repaints whole as its bars go, not only in the strips they
            // uncover: drawn through those strips, a Hit took some 0.65 ms more, past its
            // 2 ms budget (bench/game.sh).
            if (Marked) {
                imCards[size_t(h)][size_t(c)]->update();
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
        const THandPay Pay = PayHand(Cards, AcceptedBets[size_t(h)], EvalCards);
        edHands[size_t(h)]->setText(QString::fromStdString(Pay.Category));
        if (!Pay.Line.empty()) {
            edPayOuts[size_t(h)]->setText(QString::fromStdString(Pay.Line));
        }
        Payout += Pay.Win;
    }
    NewBalance += Payout;
    edBalance->setText(QString::number(NewBalance));
    edPayoutTotal->setText(QString::number(Payout));
    btAction->setText(CaptionDeal);
    for (QLineEdit* Box : edBets) {
        Box->setReadOnly(false);
    }
    ReportShowFailure(Failure);

    if (GameOver(NewBalance, mOptionsCredit->isChecked())) {
        MessageBox("Sorry, but you have no more money left. Maybe, you will have more luck next "
                   "week. Bye.",
                   "Game over", QMessageBox::Information);
        btAction->setEnabled(false);
    }
}
