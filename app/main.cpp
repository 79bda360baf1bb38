#include "helpmaker.h"
#include "poker.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication Application(argc, argv);
    // Ties the windows to the menu entry and its icon on the desktop.
    QGuiApplication::setDesktopFileName("io.github.vantrel.vantrel");
    QIcon Icon;
    for (const int Size : {16, 32, 48, 64}) {
        Icon.addFile(QString(":/icons/%1x%1/apps/vantrel.png").arg(Size), QSize(Size, Size));
    }
    QApplication::setWindowIcon(Icon);
    TfPoker MainWindow; // registers itself as fPoker
    THelpMaker HelpWindow(&MainWindow);
    MainWindow.show();
    return QApplication::exec();
}
