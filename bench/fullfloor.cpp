// The game's window without the game: the same form, with every control, the 100 hidden
// selection bars and the fonts the table shows, on the same client, and no logic at all: no
// captions fitted, no handlers, no table laid, no help window and no icon. What the game
// costs at start-up over this is the cost of its own work.
#include "table/poker.h"
#include "widgets/shape.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication Application(argc, argv);
    QMainWindow Window;
    Ui::TfPoker Form;
    Form.setupUi(&Window);
    SetTableFonts(&Window, Form);
    for (int i = 0; i < 100; ++i) {
        auto* Bar = new TShape(Window.centralWidget());
        Bar->setGeometry(8 + 88 * (i / 4 % 5), 64, 71, 4);
        Bar->hide();
    }
    Window.centralWidget()->setAutoFillBackground(true);
    Window.resize(866, 680 + Window.menuBar()->sizeHint().height());
    Window.show();
    return QApplication::exec();
}
