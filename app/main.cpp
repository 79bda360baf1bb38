#include "help.h"
#include "poker.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <memory>

namespace {

// The help window takes milliseconds that the first frame need not wait for: it is made
// once that frame is on the screen, or at the first key, shortcut or click if one comes
// sooner, since the Help menu that shows it needs one.
class THelpMaker : public QObject {
public:
    explicit THelpMaker(const QWidget* MainWindow) : MainWindow(MainWindow) {
        qApp->installEventFilter(this);
    }
    ~THelpMaker() override { fHelp = nullptr; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        const QEvent::Type Type = Event->type();
        if (Type == QEvent::Paint && Watched == MainWindow) {
            // The painted frame waits in the output buffer until the window system is synced.
            QTimer::singleShot(0, this, [this] {
                QGuiApplication::sync();
                Make();
            });
            MainWindow = nullptr;
        } else if (Type == QEvent::ShortcutOverride || Type == QEvent::KeyPress ||
                   Type == QEvent::MouseButtonPress) {
            Make();
        }
        return false;
    }

private:
    void Make() {
        if (!Help) {
            qApp->removeEventFilter(this);
            Help = std::make_unique<TfHelp>();
            fHelp = Help.get();
        }
    }

    const QWidget* MainWindow;
    std::unique_ptr<TfHelp> Help;
};

} // namespace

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
