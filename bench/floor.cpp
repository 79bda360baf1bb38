// The cheapest windows the game's start-up is compared with. The floor has what every
// window of the game's kind pays for: the same three menus, an edit box with a number, a
// label and a button on an 866 x 680 client, in the game's 18-pixel font. Built with
// BENCH_BARE, it is an empty main window of the same size.
#include <QApplication>
#include <QMainWindow>

#ifndef BENCH_BARE
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#endif

int main(int argc, char* argv[]) {
    QApplication Application(argc, argv);
    QMainWindow Window;
#ifdef BENCH_BARE
    Window.resize(866, 706);
#else
    QFont Font = Window.font();
    Font.setPixelSize(18);
    Window.setFont(Font);
    QMenuBar* Bar = Window.menuBar();
    Bar->setNativeMenuBar(false);
    QMenu* Game = Bar->addMenu("Game");
    Game->addAction("New");
    Game->addAction("Exit");
    QMenu* Options = Bar->addMenu("Options");
    QMenu* Hands = Options->addMenu("Number of hands");
    QMenu* Bets = Options->addMenu("Default bet");
    for (const char* Count : {"1", "2", "3", "4", "5"}) {
        Hands->addAction(Count)->setCheckable(true);
        Bets->addAction(Count)->setCheckable(true);
    }
    Bets->addAction("None")->setCheckable(true);
    for (const char* Item : {"Use 2 card decks", "Click to discard (replace)",
                             "Enable face-up card", "Enable negative balance"}) {
        Options->addAction(Item)->setCheckable(true);
    }
    QMenu* Help = Bar->addMenu("Help");
    Help->addAction("Help");
    Help->addAction("About");

    auto* Client = new QWidget;
    Window.setCentralWidget(Client);
    auto* Label = new QLabel("Balance", Client);
    Label->setGeometry(20, 630, 80, 30);
    auto* Box = new QLineEdit("100", Client);
    Box->setGeometry(96, 630, 60, 30);
    auto* Button = new QPushButton("Deal", Client);
    Button->setGeometry(776, 628, 84, 31);
    Window.resize(866, 680 + Bar->sizeHint().height());
#endif
    Window.show();
    return QApplication::exec();
}
