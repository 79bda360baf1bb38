#include "table/poker.h"

#include "desktop/reader.h"
#include "pictures/cardfolder.h"
#include "pictures/picture.h"
#include "text/strtoint.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// What a slot shows, as its accessible name says it: the suits go by their numbers.
QString SpokenCard(const THandCard& Slot) {
    if (!Slot.FaceUp) {
        return "face down";
    }
    static const char* const Faces[] = {"jack", "queen", "king", "ace"};
    const QString Rank =
        Slot.Value >= 11 && Slot.Value <= 14 ? Faces[Slot.Value - 11] : QString::number(Slot.Value);
    return QString("%1 of suit %2").arg(Rank).arg(Slot.Suit);
}

} // namespace

void ResetTable(THands& Hands, const TImageGroup& imCards, const TEditGroup& edBets,
                const TEditGroup& edHands, const TEditGroup& edPayOuts, const TLabelGroup& laBets,
                const TBarGroup& shBorders, QLineEdit* edBetTotal, QLineEdit* edPayoutTotal,
                int32_t NumHands, int32_t DefaultBet, bool Clear) {
    QString BetTotal;
    for (size_t h = 0; h < 5; ++h) {
        for (size_t c = 0; c < 5; ++c) {
            if (Clear) {
                Hands[h][c].FaceUp = false;
                imCards[h][c]->ShowNothing();
            }
            for (TShape* Bar : shBorders[h][c]) {
                Bar->hide();
            }
        }
        const bool InPlay = int32_t(h) < NumHands;
        laBets[h]->setVisible(InPlay);
        edBets[h]->setVisible(InPlay);
        edHands[h]->setVisible(InPlay);
        edPayOuts[h]->setVisible(InPlay);
        QString Bet;
        if (InPlay && DefaultBet != -1) {
            Bet = QString::number(DefaultBet);
            BetTotal = BetTotal.isEmpty() ? Bet : QString::number(StrToInt(BetTotal) + DefaultBet);
        }
        edBets[h]->setText(Bet);
        edHands[h]->setText("");
        edPayOuts[h]->setText("");
    }
    edBetTotal->setText(BetTotal);
    edPayoutTotal->setText("");
}

QString CardImageName(TCard Card) {
    return QString::fromStdString(PictureFileName(CardNumber(Card)));
}

namespace {

TFilePath InFolder(const TFilePath& Folder, const QString& FileName) {
    return {Folder.Bytes + '/' + FileName.toUtf8(),
            QDir::toNativeSeparators(Folder.Name + '/' + FileName)};
}

} // namespace

void DisplayCard(int32_t h, int32_t c, const THands& Hands, const TImageGroup& imCards) {
    const THandCard& Slot = Hands[size_t(h)][size_t(c)];
    TCardImage* Image = imCards[size_t(h)][size_t(c)];
    // Face down, the back whatever the card.
    const QString Name = Slot.FaceUp ? CardImageName(Slot.Card())
                                     : QString::fromStdString(PictureFileName(BackNumber));
    const TFilePath Folder = CardFolder();
    QString Error;
    std::optional<TPicture> Picture = ReadPicture(InFolder(Folder, Name), Image->size(), 1, Error);
    if (!Picture) {
        // Never leave the card that was there before on view.
        Image->ShowNothing();
        throw std::runtime_error(Error.toStdString());
    }
    if (Image->devicePixelRatioF() > 1) {
        // The twin drawn at twice the size, where there is a readable one; any failure of
        // its own leaves the picture itself on view.
        const int32_t Number = Slot.FaceUp ? CardNumber(Slot.Card()) : BackNumber;
        const QString Twin = QString::fromStdString(TwinFileName(Number));
        QString Ignored;
        const auto Sharp = ReadPicture(InFolder(Folder, Twin), Image->size(), 2, Ignored);
        if (Sharp && Sharp->Size == Picture->Size * 2) {
            Picture = Sharp;
        }
    }
    Image->ShowPicture(Picture->Corner, SpokenCard(Slot));
}

void CardClick(const TBarGroup& shBorders, int32_t h, int32_t c) {
    if (fPoker == nullptr || fPoker->btAction->text() != CaptionHit) {
        return;
    }
    for (TShape* Bar : shBorders[size_t(h)][size_t(c)]) {
        Bar->setVisible(Bar->isHidden());
    }
}

void TfPoker::ResetTable(bool Clear) {
    ::ResetTable(Hands, imCards, edBets, edHands, edPayOuts, laBets, shBorders, edBetTotal,
                 edPayoutTotal, NumHands, DefaultBet, Clear);
}

void TfPoker::DisplayCard(int32_t h, int32_t c) {
    ::DisplayCard(h, c, Hands, imCards);
}

// Keys take the paths that clicks take: 1 to 5 in a hand's bet box click that hand's card
// while cards can be marked (the box is read-only then), and Return or Enter in a bet box
// or on the button clicks the button. A held key does not click again.
bool TfPoker::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::KeyPress) {
        return QMainWindow::eventFilter(Watched, Event);
    }
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return QMainWindow::eventFilter(Watched, Event);
    }
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
        if (!Key->isAutoRepeat()) {
            btAction->click();
        }
        return true;
    }
    const auto Box = std::find(edBets.begin(), edBets.end(), Watched);
    if (Box != edBets.end() && Key->key() >= Qt::Key_1 && Key->key() <= Qt::Key_5 &&
        btAction->text() == CaptionHit) {
        if (!Key->isAutoRepeat()) {
            TCardImage* Card =
                imCards[size_t(Box - edBets.begin())][size_t(Key->key() - Qt::Key_1)];
            Card->Click();
            // Readers speak no change of a card they do not hold: it is pointed out to them.
            PointReaderAt(Card);
        }
        return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

QString TfPoker::HandSummary(int32_t h) const {
    const auto& Slots = imCards[size_t(h)];
    QStringList Cards;
    for (const TCardImage* Slot : Slots) {
        Cards << (Slot->Marked() ? Slot->Showing() + " marked" : Slot->Showing());
    }
    QString Summary = Cards.count(Cards[0]) == 5 ? "all five " + Cards[0] : Cards.join(", ");
    if (!edHands[size_t(h)]->text().isEmpty()) {
        Summary += ". " + edHands[size_t(h)]->text();
    }
    if (!edPayOuts[size_t(h)]->text().isEmpty()) {
        Summary += ", " + edPayOuts[size_t(h)]->text();
    }
    return Summary;
}

// Set after each command rather than at each change, so that a reader that speaks a
// description changing on the focus hears it once.
void TfPoker::DescribeHands() {
    for (int32_t h = 0; h < 5; ++h) {
        const QString Summary = HandSummary(h);
        if (edBets[size_t(h)]->accessibleDescription() != Summary) {
            edBets[size_t(h)]->setAccessibleDescription(Summary);
        }
    }
}

// What a player sees change at a step of the round, for the hand whose bet box has the
// focus: its cards, after Hit its result and the balance, and the button's new caption. The
// focus that the step moved, or that stayed on the button, is read afresh: the box with its
// hand, the button with its caption.
void TfPoker::TellStep(const QString& CaptionBefore, QWidget* FocusBefore) {
    QWidget* Focus = QApplication::focusWidget();
    const auto Box = std::find(edBets.begin(), edBets.end(), Focus);
    if (btAction->text() == CaptionBefore || (Box == edBets.end() && Focus != btAction)) {
        return;
    }
    if (Focus != FocusBefore) {
        ReadFocusAgain(Focus);
        return;
    }
    if (Focus == btAction) {
        TellNewName(btAction);
        return;
    }
    QString News = HandSummary(int32_t(Box - edBets.begin()));
    if (btAction->text() == CaptionDeal) {
        News += ". Balance " + edBalance->text();
    }
    TellInBox(*Box, News + ". " + btAction->text());
}

void TfPoker::imCard00Click() {
    CardClick(shBorders, 0, 0);
}
void TfPoker::imCard01Click() {
    CardClick(shBorders, 0, 1);
}
void TfPoker::imCard02Click() {
    CardClick(shBorders, 0, 2);
}
void TfPoker::imCard03Click() {
    CardClick(shBorders, 0, 3);
}
void TfPoker::imCard04Click() {
    CardClick(shBorders, 0, 4);
}
void TfPoker::imCard10Click() {
    CardClick(shBorders, 1, 0);
}
void TfPoker::imCard11Click() {
    CardClick(shBorders, 1, 1);
}
void TfPoker::imCard12Click() {
    CardClick(shBorders, 1, 2);
}
void TfPoker::imCard13Click() {
    CardClick(shBorders, 1, 3);
}
void TfPoker::imCard14Click() {
    CardClick(shBorders, 1, 4);
}
void TfPoker::imCard20Click() {
    CardClick(shBorders, 2, 0);
}
void TfPoker::imCard21Click() {
    CardClick(shBorders, 2, 1);
}
void TfPoker::imCard22Click() {
    CardClick(shBorders, 2, 2);
}
void TfPoker::imCard23Click() {
    CardClick(shBorders, 2, 3);
}
void TfPoker::imCard24Click() {
    CardClick(shBorders, 2, 4);
}
void TfPoker::imCard30Click() {
    CardClick(shBorders, 3, 0);
}
void TfPoker::imCard31Click() {
    CardClick(shBorders, 3, 1);
}
void TfPoker::imCard32Click() {
    CardClick(shBorders, 3, 2);
}
void TfPoker::imCard33Click() {
    CardClick(shBorders, 3, 3);
}
void TfPoker::imCard34Click() {
    CardClick(shBorders, 3, 4);
}
void TfPoker::imCard40Click() {
    CardClick(shBorders, 4, 0);
}
void TfPoker::imCard41Click() {
    CardClick(shBorders, 4, 1);
}
void TfPoker::imCard42Click() {
    CardClick(shBorders, 4, 2);
}
void TfPoker::imCard43Click() {
    CardClick(shBorders, 4, 3);
}
void TfPoker::imCard44Click() {
    CardClick(shBorders, 4, 4);
}
