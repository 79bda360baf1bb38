// What hostile pictures cost the game: each click of rounds of five hands, and the peak
// memory, with the pictures of cmagedeck/ in the working directory.
//   bench_pictures make FOLDER DECK DAMAGE FILES  lays FOLDER/cmagedeck: the pictures of
//       DECK, those of FILES (back, faces or twins) spoilt as the tests spoil them (DAMAGE,
//       or "none")
//   bench_pictures decode FILES SCALE ROUNDS  reads each spoilt picture of FILES once, then
//       the first of them ROUNDS times more, as a slot of SCALE reads it, and prints the
//       median and the largest first read, the median read after them in ms, and what the
//       first read gave
//   bench_pictures ROUNDS [BUDGET_S]  plays up to ROUNDS rounds, stopping after the click
//       that passes BUDGET_S seconds (default 60), and prints per step the median and the
//       largest click in ms, the median time a failure box stood open within it, and at the
//       end the peak RSS in kB
// A failure box is answered with OK as soon as it is shown.
#include "pictures/picture.h"
#include "tests/tablefixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <sys/resource.h>

namespace {

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

// The pictures of FILES (back, faces or twins), by their names in cmagedeck/.
QStringList Spoilt(const QString& Files) {
    QStringList Names;
    for (int Number = 101; Number <= 155; ++Number) {
        const bool Back = Number == BackNumber;
        if ((Number > 152 && !Back) || (Files == "back" && !Back) || (Files == "faces" && Back)) {
            continue;
        }
        const std::string File = Files == "twins" ? TwinFileName(Number) : PictureFileName(Number);
        Names << QString::fromStdString(File);
    }
    return Names;
}

int Make(const QString& Folder, const QString& Deck, const QString& Damage, const QString& Files) {
    const QDir Into(Folder);
    if (!Into.mkpath("cmagedeck")) {
        return 1;
    }
    for (const QString& Name : QDir(Deck).entryList({"*.png"}, QDir::Files)) {
        QFile::remove(Into.filePath("cmagedeck/" + Name));
        if (!QFile::copy(QDir(Deck).filePath(Name), Into.filePath("cmagedeck/" + Name))) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(Name));
            return 1;
        }
    }
    if (Damage == "none") {
        return 0;
    }
    for (const QString& Name : Spoilt(Files)) {
        DamagePicture(Folder, "cmagedeck/" + Name, Damage);
    }
    return 0;
}

int DecodeTimes(const QString& Files, int Scale, int Rounds) {
    const QStringList Names = Spoilt(Files);
    QString Result;
    const auto Read = [&](const QString& Name) {
        const QString Path = "cmagedeck/" + Name;
        QString Error;
        QElapsedTimer Clock;
        Clock.start();
        const auto Picture = ReadPicture({QFile::encodeName(Path), Path},
                                         QSize(CardWidth, CardHeight), Scale, Error);
        const double Ms = double(Clock.nsecsElapsed()) / 1e6;
        if (Result.isEmpty()) {
            Result = Picture
                         ? QString("%1 x %2").arg(Picture->Size.width()).arg(Picture->Size.height())
                         : Error.section(": ", 1);
        }
        return Ms;
    };
    std::vector<double> First;
    for (const QString& Name : Names) {
        First.push_back(Read(Name));
    }
    std::vector<double> Again;
    for (int Round = 0; Round < Rounds; ++Round) {
        Again.push_back(Read(Names[0]));
    }
    std::printf("decode %zu %.3f %.3f %.3f %s\n", First.size(), Median(First),
                *std::max_element(First.begin(), First.end()), Median(Again), qPrintable(Result));
    return 0;
}

// Answers every failure box with OK as soon as it is shown, and times how long it stood.
class TBoxAnswer : public QObject {
public:
    double OpenMs = 0;
    int Boxes = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* Box = qobject_cast<QMessageBox*>(Watched);
        if (Box != nullptr && Event->type() == QEvent::Show) {
            Shown.start();
            ++Boxes;
            QMetaObject::invokeMethod(
                Box, [Box] { Box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
        } else if (Box != nullptr && Event->type() == QEvent::Hide && Shown.isValid()) {
            OpenMs += double(Shown.nsecsElapsed()) / 1e6;
            Shown.invalidate();
        }
        return false;
    }

private:
    QElapsedTimer Shown;
};

int Play(int Rounds, double Budget) {
    TfPoker Window; // registers itself as fPoker
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    Window.mOptionsHands5->trigger();
    Window.mOptionsBetDefault1->trigger();
    TBoxAnswer Answer;
    qApp->installEventFilter(&Answer);

    std::map<QString, std::vector<double>> Click;
    std::map<QString, std::vector<double>> Box;
    QElapsedTimer Total;
    Total.start();
    QElapsedTimer Clock;
    for (int Round = 0; Round < Rounds && Total.elapsed() < Budget * 1000; ++Round) {
        if (Window.edBalance->text().toInt() < 50) {
            Window.mGameNew->trigger();
        }
        // A round that cannot deal (its back refused) is one click of Deal.
        do {
            const QString Step = Window.btAction->text();
            QTest::mousePress(Window.btAction, Qt::LeftButton);
            QGuiApplication::sync();
            Answer.OpenMs = 0;
            Clock.start();
            QTest::mouseRelease(Window.btAction, Qt::LeftButton);
            Click[Step].push_back(double(Clock.nsecsElapsed()) / 1e6);
            Box[Step].push_back(Answer.OpenMs);
            QApplication::processEvents();
        } while (Window.btAction->text() != "Deal" && Total.elapsed() < Budget * 1000);
    }
    for (const QString Step : {"Deal", "Bet", "Hit"}) {
        if (Click.count(Step) != 0) {
            const auto& Times = Click[Step];
            std::printf("%s %zu %.2f %.2f %.2f\n", qPrintable(Step), Times.size(), Median(Times),
                        *std::max_element(Times.begin(), Times.end()), Median(Box[Step]));
        }
    }
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    std::printf("peak %ld boxes %d\n", Usage.ru_maxrss, Answer.Boxes);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 6 && std::strcmp(argv[1], "make") == 0) {
        // Pictures are made without a display.
        const QCoreApplication Application(argc, argv);
        const QStringList Args = QCoreApplication::arguments();
        return Make(Args[2], Args[3], Args[4], Args[5]);
    }
    QApplication Application(argc, argv);
    const QStringList Args = QApplication::arguments().mid(1);
    if (Args.size() == 4 && Args[0] == "decode") {
        return DecodeTimes(Args[1], Args[2].toInt(), Args[3].toInt());
    }
    const int Rounds = Args.isEmpty() ? 0 : Args[0].toInt();
    if (Rounds < 1 || !QFile::exists("cmagedeck")) {
        std::fprintf(stderr, "usage: bench_pictures make FOLDER DECK DAMAGE back|faces|twins\n"
                             "       bench_pictures decode back|faces|twins SCALE ROUNDS, or\n"
                             "       bench_pictures ROUNDS [BUDGET_S], in a folder with "
                             "cmagedeck/\n");
        return 2;
    }
    return Play(Rounds, Args.size() > 1 ? Args[1].toDouble() : 60);
}
