#include "app/helpmaker.h"
#include "desktop/appstyle.h"
#include "desktop/teardown.h"
#include "pictures/picture.h"
#include "table/poker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTimer>

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <system_error>
#include <thread>

namespace {

// Every size built in, each named by its folder, decoded as the cards are: Qt's own reader
// would load every image plugin to find the one it already has, and the table would come up
// some 0.7 ms later with 0.2 MB more. The window system takes every size when the icon is
// set, so the icon is set once the first paint is on the screen: set before, it would hold
// the table back by as much again. Either way the start-up would pass its budget
// (bench/README.md).
void SetIcon() {
    QIcon Icon;
    for (const QString& Folder : QDir(":/icons").entryList()) {
        QFile File(":/icons/" + Folder + "/apps/vantrel.png");
        const int Size = Folder.section('x', 0, 0).toInt();
        QString Error;
        // Built in and checked by the tests: one that will not read leaves only its size out.
        if (File.open(QIODevice::ReadOnly)) {
            if (auto Picture = Decode(File.readAll(), {Size, Size}, File.fileName(), Error)) {
                Icon.addPixmap(QPixmap::fromImage(Picture->Corner));
            }
        }
    }
    QApplication::setWindowIcon(Icon);
}

class TLateIcon : public QObject {
public:
    explicit TLateIcon(QWidget* MainWindow) { MainWindow->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            Watched->removeEventFilter(this);
            // The paint waits in the output buffer until the window system is synced.
            QTimer::singleShot(0, this, [] {
                QGuiApplication::sync();
                SetIcon();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    // Reading the font configuration is a quarter of the work before the first paint and needs
    // nothing of Qt's, so it runs while the application connects to the display: read after,
    // it would bring the table up some 0.7 ms later, past the start-up budget
    // (bench/README.md). Should no thread start, Qt reads it itself at the first font. One heap for
    // every thread: in a heap of its own, the memory the reading frees would stay with that thread,
    // unused.
    mallopt(M_ARENA_MAX, 1);
    std::thread FontConfig;
    try {
        FontConfig = std::thread(FcInit);
    } catch (const std::system_error&) {
    }
    // Made before the application, so that it outlives the teardown it watches: the process
    // ends within a second of the last window, whatever the window system's teardown does.
    TTeardownLimit Teardown(std::chrono::milliseconds(700));
    QApplication Application(argc, argv);
    // The menu bar's icon is read, with every image plugin, only should it ever be drawn.
    QApplication::setStyle(new TAppStyle);
    // Ties the windows to the menu entry and its icon on the desktop.
    QGuiApplication::setDesktopFileName("io.github.vantrel.vantrel");
    if (FontConfig.joinable()) {
        FontConfig.join(); // before the first font is used
    }
    TfPoker MainWindow; // registers itself as fPoker
    THelpMaker HelpWindow(&MainWindow);
    TLateIcon Icon(&MainWindow);
    MainWindow.show();
    const int Status = QApplication::exec();
    Teardown.Arm(Status);
    return Status;
}
