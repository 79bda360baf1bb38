/*
 * Tests PlaceInside, which moves a window's frame into a screen area, and TTeardownLimit, which
 * ends the process with a set status when a teardown takes too long. The first is a plain table of
 * rectangles. The second runs in a forked child, whose exit status tells the parent whether the
 * limit struck or the code after the teardown was reached.
 */
#include "desktop/onscreen.h"
#include "desktop/teardown.h"

#include <QRect>
#include <QTest>

#include <thread>

#include <sys/wait.h>
#include <unistd.h>

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void placeInside_data();
    void placeInside();
    void teardownLimit_data();
    void teardownLimit();
};

void TestDesktop::placeInside_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("place");
    const QRect FullHd(0, 0, 1920, 1080);
    const QRect Framed(199, 56, 868, 731); // 866 x 706 with a title bar and borders
    QTest::newRow("fits: stays") << Framed << FullHd << QPoint(199, 56);
    // The bottom edge would be at 56 + 731 = 787, beyond 740, so the top moves to 740 - 731 = 9.
    QTest::newRow("1366 x 768 with a panel: up just enough")
        << Framed << QRect(0, 0, 1366, 740) << QPoint(199, 9);
    // Across, 1024 - 868 = 156; down, 768 - 731 = 37.
    QTest::newRow("1024 x 768: left just enough, then up")
        << Framed << QRect(0, 0, 1024, 768) << QPoint(156, 37);
    QTest::newRow("narrower than the area: at its left edge")
        << Framed << QRect(0, 0, 800, 800) << QPoint(0, 56);
    QTest::newRow("larger both ways: at the top-left corner")
        << Framed << QRect(0, 0, 640, 480) << QPoint(0, 0);
    QTest::newRow("panel at the top and left")
        << QRect(10, 10, 300, 200) << QRect(64, 32, 1000, 700) << QPoint(64, 32);
    QTest::newRow("second screen to the right")
        << QRect(1900, 56, 300, 200) << QRect(1920, 0, 1280, 1024) << QPoint(1920, 56);
}

void TestDesktop::placeInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, place);
    QCOMPARE(PlaceInside(frame, area), place);
}

void TestDesktop::teardownLimit_data() {
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("teardownMs");
    QTest::addColumn<int>("status");
    // The limit arms with 3; what follows a finished teardown ends with 7.
    QTest::newRow("finished at once: what follows runs") << 300 << 0 << 7;
    QTest::newRow("finished within the limit: what follows runs") << 5000 << 200 << 7;
    // The long sleep is never waited out: the limit ends the child after about 300 ms.
    QTest::newRow("hangs: ends with the armed status") << 300 << 20000 << 3;
}

// In a child process, which the limit may end.
void TestDesktop::teardownLimit() {
    QFETCH(int, limitMs);
    QFETCH(int, teardownMs);
    QFETCH(int, status);
    const pid_t Child = fork();
    QVERIFY(Child != -1);
    if (Child == 0) {
        {
            // The inner block makes Limit's destructor run before _exit, which itself runs no
            // destructors.
            TTeardownLimit Limit{std::chrono::milliseconds(limitMs)};
            Limit.Arm(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(teardownMs));
        }
        // The child is a copy of the test process. Returning would run the remaining tests twice,
        // and exit would flush output buffered before the fork a second time.
        _exit(7);
    }
    int Ended = 0;
    QCOMPARE(waitpid(Child, &Ended, 0), Child);
    // The exit status means something only after a normal exit; a child killed by a signal fails
    // here.
    QVERIFY(WIFEXITED(Ended));
    QCOMPARE(WEXITSTATUS(Ended), status);
}

QTEST_GUILESS_MAIN(TestDesktop)
#include "test_desktop.moc"
