#include "poker.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication Application(argc, argv);
    TfPoker MainWindow;
    fPoker = &MainWindow;
    MainWindow.show();
    return QApplication::exec();
}
