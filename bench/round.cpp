// Times the Deal, Bet and Hit clicks of the game's window with five hands in play, each
// on its own (from the button's release to the handler's return) and with the repaint that
// follows it on the screen.
// Reads the pictures from cmagedeck/ in the working directory, as the game does.
#include "desktop/appstyle.h"
#include "help/help.h"
#include "table/poker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication Application(argc, argv);
    QApplication::setStyle(new TAppStyle); // as the game has it
    const int Rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    if (Rounds < 1 || !QFile::exists("cmagedeck/155.png")) {
        std::fprintf(stderr, "usage: bench_round [ROUNDS], in a folder with cmagedeck/\n");
        return 2;
    }
    TfPoker Window; // registers itself as fPoker
    TfHelp Help;
    fHelp = &Help;
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    Window.mOptionsHands5->trigger();
    Window.mOptionsBetDefault1->trigger();

    const std::array<QString, 3> Steps = {"Deal", "Bet", "Hit"};
    std::array<std::vector<double>, 3> Click;
    std::array<std::vector<double>, 3> WithPaint;
    QElapsedTimer Clock;
    for (int Round = 0; Round < Rounds; ++Round) {
        // A round costs at most 5, so a game started at 50 or more never ends inside one.
        if (Window.edBalance->text().toInt() < 50) {
            Window.mGameNew->trigger();
        }
        for (size_t Step = 0; Step < Steps.size(); ++Step) {
            if (Window.btAction->text() != Steps[Step]) {
                std::fprintf(stderr, "round %d: the button reads %s, not %s\n", Round,
                             qPrintable(Window.btAction->text()), qPrintable(Steps[Step]));
                return 1;
            }
            if (Steps[Step] == "Hit") {
                // Keep the first two cards of each hand, as a player keeps a pair.
                for (size_t h = 0; h < 5; ++h) {
                    for (size_t c = 0; c < 2; ++c) {
                        QTest::mouseClick(Window.imCards[h][c], Qt::LeftButton, {}, {35, 48});
                    }
                }
                QApplication::processEvents();
            }
            // Qt repaints a pressed button at once, waiting on the X server for the paint
            // before; the press is made and drawn first, so the clock times the click alone.
            QTest::mousePress(Window.btAction, Qt::LeftButton);
            QGuiApplication::sync();
            Clock.start();
            QTest::mouseRelease(Window.btAction, Qt::LeftButton);
            Click[Step].push_back(double(Clock.nsecsElapsed()) / 1e6);
            QApplication::processEvents();
            // Until the X server has shown the repaint, as the player sees it.
            QGuiApplication::sync();
            WithPaint[Step].push_back(double(Clock.nsecsElapsed()) / 1e6);
        }
    }
    for (size_t Step = 0; Step < Steps.size(); ++Step) {
        std::printf("%s %.3f %.3f\n", qPrintable(Steps[Step]), Median(Click[Step]),
                    Median(WithPaint[Step]));
    }
    fHelp = nullptr;
    return 0;
}
