#pragma once

#include "cards/cards.h"
#include "cards/evaluation.h"
#include "ui_poker.h"
#include "widgets/cardimage.h"
#include "widgets/shape.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>

#include <array>
#include <cstdint>

struct THandCard {
    int32_t Suit;
    int32_t Value;
    bool FaceUp;

    TCard Card() const { return TCard{Suit, Value}; }
};

// Hands[h][c]: hand h is the h-th row from the top, card c the c-th from the left.
using THands = std::array<std::array<THandCard, 5>, 5>;
using TImageGroup = std::array<std::array<TCardImage*, 5>, 5>;
using TLabelGroup = std::array<QLabel*, 5>;
using TEditGroup = std::array<QLineEdit*, 5>;
// shBorders[h][c][k]: k 0 top, 1 bottom, 2 left, 3 right.
using TBarGroup = std::array<std::array<std::array<TShape*, 4>, 5>, 5>;

constexpr uint32_t clKeepGreen = 65280; // $00FF00
constexpr uint32_t clDiscardRed = 255;  // $0000FF

// The fonts the table shows, in pixels, since Designer files keep points only: the window's
// 18 for the menus, labels and button, the title bold at 22, Label10 and the boxes at 17.
// Returns the boxes' font.
QFont SetTableFonts(QMainWindow* Window, Ui::TfPoker& Form);

// The round's state is the action button's caption: the step its next click performs.
constexpr const char* CaptionDeal = "Deal";
constexpr const char* CaptionBet = "Bet";
constexpr const char* CaptionHit = "Hit";

void ResetTable(THands& Hands, const TImageGroup& imCards, const TEditGroup& edBets,
                const TEditGroup& edHands, const TEditGroup& edPayOuts, const TLabelGroup& laBets,
                const TBarGroup& shBorders, QLineEdit* edBetTotal, QLineEdit* edPayoutTotal,
                int32_t NumHands, int32_t DefaultBet, bool Clear);
QString CardImageName(TCard Card);
// Reads the picture from CardFolder() (its twice-size twin on a high-density screen), again
// whenever its file has changed; throws std::runtime_error with the file's path, as the
// folder was found ("cmagedeck/155.png", or the installed folder's absolute path), and the
// reason when it cannot be loaded, leaving the slot empty.
void DisplayCard(int32_t h, int32_t c, const THands& Hands, const TImageGroup& imCards);
void CardClick(const TBarGroup& shBorders, int32_t h, int32_t c);

// Built from its form by inheriting the generated class, so the controls are the window's own
// members under the form's names (btAction, edBet0).
class TfPoker : public QMainWindow, public Ui::TfPoker {
    Q_OBJECT

public:
    explicit TfPoker(QWidget* Parent = nullptr);
    ~TfPoker() override;

    // The modal message box of the game's own messages: one OK button.
    void MessageBox(const QString& Text, const QString& Title, QMessageBox::Icon Kind);

    // Game state.
    int32_t DeckSize = 0;
    int32_t Balance = 0;
    int32_t NumHands = 0;
    int32_t DefaultBet = 0;
    int32_t DeckPos = 0;
    TCardDeck Deck;
    THands Hands{};
    TFiveCards EvalCards{};
    // Bets charged at "Bet"; "Hit" pays on these, never on what the boxes say later.
    std::array<int32_t, 5> AcceptedBets{};

    // Control groups.
    TImageGroup imCards{};
    TLabelGroup laBets{};
    TEditGroup edBets{};
    TEditGroup edHands{};
    TEditGroup edPayOuts{};
    TBarGroup shBorders{};

    void FormCreate();
    void mGameNewClick();
    void mGameExitClick();
    void btActionClick();
    void mHelpHelpClick();
    void mHelpAboutClick();

    void mOptionsHands1Click();
    void mOptionsHands2Click();
    void mOptionsHands3Click();
    void mOptionsHands4Click();
    void mOptionsHands5Click();
    void mOptionsBetDefault1Click();
    void mOptionsBetDefault2Click();
    void mOptionsBetDefault3Click();
    void mOptionsBetDefault4Click();
    void mOptionsBetDefault5Click();
    void mOptionsBetDefaultNoneClick();
    void mOptionsTwoDecksClick();
    void mOptionsDiscardClick();
    void mOptionsFaceUpClick();
    void mOptionsCreditClick();

    void imCard00Click();
    void imCard01Click();
    void imCard02Click();
    void imCard03Click();
    void imCard04Click();
    void imCard10Click();
    void imCard11Click();
    void imCard12Click();
    void imCard13Click();
    void imCard14Click();
    void imCard20Click();
    void imCard21Click();
    void imCard22Click();
    void imCard23Click();
    void imCard24Click();
    void imCard30Click();
    void imCard31Click();
    void imCard32Click();
    void imCard33Click();
    void imCard34Click();
    void imCard40Click();
    void imCard41Click();
    void imCard42Click();
    void imCard43Click();
    void imCard44Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildLayout();
    void ConnectHandlers();
    void ResetTable(bool Clear);
    void DisplayCard(int32_t h, int32_t c);
    void FocusBet(int32_t h);
    void DrawCard(int32_t h, int32_t c);
    void ShowCard(int32_t h, int32_t c, QString& Failure);
    void ReportShowFailure(const QString& Failure);
    void DealStep();
    void BetStep();
    void HitStep();
    void SetNumHands(int32_t N);
    void SetDefaultBet(int32_t N);
    // A screen reader's view of the table beyond the slots' and boxes' names: each bet box
    // describes its hand, and a step of the round is told in the focused bet box.
    QString HandSummary(int32_t h) const;
    void DescribeHands();
    void TellStep(const QString& CaptionBefore, QWidget* FocusBefore);
};

// The program's main window; a window registers itself here when none is set.
extern TfPoker* fPoker;
