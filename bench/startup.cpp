// Prints the time from launch (passed by bench_launch) to the first paint of the main
// window, then quits. The game's windows are made as the game's own main() makes them.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#ifndef BENCH_BARE
#include "help.h"
#include "poker.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long NowNs() {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec;
}

// Watches the whole application, as the first paint may go to any widget of the window.
class TFirstPaint : public QObject {
public:
    TFirstPaint(const QWidget* Window, long long Launched) : Window(Window), Launched(Launched) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (!Done && Event->type() == QEvent::Paint && Watched->isWidgetType() &&
            static_cast<QWidget*>(Watched)->window() == Window) {
            Done = true;
            std::printf("%.3f\n", double(NowNs() - Launched) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    const QWidget* Window;
    long long Launched;
    bool Done = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const char* Launched = std::getenv("VANTREL_BENCH_LAUNCHED_NS");
    if (Launched == nullptr) {
        std::fprintf(stderr, "start this through bench_launch\n");
        return 2;
    }
    QApplication Application(argc, argv);
#ifdef BENCH_BARE
    QMainWindow MainWindow;
    // As large as the game's window, so only what is in it differs.
    MainWindow.resize(866, 706);
    TFirstPaint Watch(&MainWindow, std::strtoll(Launched, nullptr, 10));
    Application.installEventFilter(&Watch);
    MainWindow.show();
    return QApplication::exec();
#else
    TfPoker MainWindow;
    fPoker = &MainWindow;
    TfHelp HelpWindow;
    fHelp = &HelpWindow;
    TFirstPaint Watch(&MainWindow, std::strtoll(Launched, nullptr, 10));
    Application.installEventFilter(&Watch);
    MainWindow.show();
    const int Result = QApplication::exec();
    fHelp = nullptr;
    fPoker = nullptr;
    return Result;
#endif
}
