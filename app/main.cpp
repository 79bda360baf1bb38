#include "helpmaker.h"
#include "poker.h"

#include <QApplication>
#include <QIcon>

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

int main(int argc, char* argv[]) {
    // Reading the font configuration is a quarter of the work before the first frame and needs
    // nothing of Qt's, so it runs while the application connects to the display. Should no
    // thread start, Qt reads it itself at the first font.
    std::thread FontConfig;
    try {
        FontConfig = std::thread(FcInit);
    } catch (const std::system_error&) {
    }
    QApplication Application(argc, argv);
    // Ties the windows to the menu entry and its icon on the desktop.
    QGuiApplication::setDesktopFileName("io.github.vantrel.vantrel");
    QIcon Icon;
    for (const int Size : {16, 32, 48, 64}) {
        Icon.addFile(QString(":/icons/%1x%1/apps/vantrel.png").arg(Size), QSize(Size, Size));
    }
    QApplication::setWindowIcon(Icon);
    if (FontConfig.joinable()) {
        FontConfig.join(); // before the first font is used
    }
    TfPoker MainWindow; // registers itself as fPoker
    THelpMaker HelpWindow(&MainWindow);
    MainWindow.show();
    return QApplication::exec();
}
