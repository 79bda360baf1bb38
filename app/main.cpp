#include "helpmaker.h"
#include "poker.h"

#include <QApplication>
#include <QDir>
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
    // Every size built in, each named by its folder, so no picture is read before it is shown.
    QIcon Icon;
    for (const QString& Folder : QDir(":/icons").entryList()) {
        const int Size = Folder.section('x', 0, 0).toInt();
        Icon.addFile(":/icons/" + Folder + "/apps/vantrel.png", QSize(Size, Size));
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
