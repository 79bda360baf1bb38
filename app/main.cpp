#include "help.h"
#include "poker.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication Application(argc, argv);
    TfPoker MainWindow;
    fPoker = &MainWindow;
    TfHelp HelpWindow;
    fHelp = &HelpWindow;
    MainWindow.show();
    const int Result = QApplication::exec();
    fHelp = nullptr;
    fPoker = nullptr;
    return Result;
}
