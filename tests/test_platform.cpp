#include "platform/onscreen.h"
#include "platform/strtoint.h"
#include "platform/teardown.h"

#include <QRect>
#include <QTest>

#include <optional>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<int32_t>)

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void strToInt_data();
    void strToInt();
    void placeInside_data();
    void placeInside();
    void teardownLimit_data();
    void teardownLimit();
};

void TestPlatform::strToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int32_t>>("value"); // none: refused
    const std::optional<int32_t> Refused;
    QTest::newRow("empty") << "" << Refused;
    QTest::newRow("minus alone") << "-" << Refused;
    QTest::newRow("plus alone") << "+" << Refused;
    QTest::newRow("largest") << "2147483647" << std::optional<int32_t>(2147483647);
    QTest::newRow("largest, plus sign") << "+2147483647" << std::optional<int32_t>(2147483647);
    QTest::newRow("one above the largest") << "2147483648" << Refused;
    QTest::newRow("one above, plus sign") << "+2147483648" << Refused;
    QTest::newRow("negated largest") << "-2147483647" << std::optional<int32_t>(-2147483647);
    QTest::newRow("smallest") << "-2147483648" << std::optional<int32_t>(INT32_MIN);
    QTest::newRow("one below the smallest") << "-2147483649" << Refused;
    QTest::newRow("far beyond 64 bits") << "99999999999999999999999" << Refused;
    QTest::newRow("leading zeros")
        << "-0000000000002147483648" << std::optional<int32_t>(INT32_MIN);
    QTest::newRow("minus zero") << "-0" << std::optional<int32_t>(0);
    QTest::newRow("two signs") << "+-1" << Refused;
    QTest::newRow("next to the digits: slash") << "1/" << Refused;
    QTest::newRow("next to the digits: colon") << "1:" << Refused;
    QTest::newRow("space before") << " 1" << Refused;
    QTest::newRow("space after") << "1 " << Refused;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662") << Refused;
    QTest::newRow("full-width digit") << QString::fromUtf8("\uff11") << Refused;
    QTest::newRow("superscript two") << QString::fromUtf8("1\u00b2") << Refused;
    QTest::newRow("mathematical digit, outside the BMP")
        << QString::fromUtf8("\U0001d7cf") << Refused;
}

void TestPlatform::strToInt() {
    QFETCH(QString, text);
    QFETCH(std::optional<int32_t>, value);
    std::optional<int32_t> Got;
    QString Said;
    try {
        Got = StrToInt(text);
    } catch (const std::runtime_error& Error) {
        Said = QString::fromUtf8(Error.what());
    }
    QCOMPARE(Said, value ? QString() : "\"" + text + "\" is an invalid integer");
    QCOMPARE(Got.value_or(0), value.value_or(0));
}

void TestPlatform::placeInside_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("place");
    const QRect FullHd(0, 0, 1920, 1080);
    const QRect Framed(199, 56, 868, 731); // 866 x 706 with a title bar and borders
    QTest::newRow("fits: stays") << Framed << FullHd << QPoint(199, 56);
    QTest::newRow("1366 x 768 with a panel: up just enough")
        << Framed << QRect(0, 0, 1366, 740) << QPoint(199, 9);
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

void TestPlatform::placeInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, place);
    QCOMPARE(PlaceInside(frame, area), place);
}

void TestPlatform::teardownLimit_data() {
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("teardownMs");
    QTest::addColumn<int>("status");
    // The limit arms with 3; what follows a finished teardown ends with 7.
    QTest::newRow("finished at once: what follows runs") << 300 << 0 << 7;
    QTest::newRow("finished within the limit: what follows runs") << 5000 << 200 << 7;
    QTest::newRow("hangs: ends with the armed status") << 300 << 20000 << 3;
}

// In a child process, which the limit may end.
void TestPlatform::teardownLimit() {
    QFETCH(int, limitMs);
    QFETCH(int, teardownMs);
    QFETCH(int, status);
    const pid_t Child = fork();
    QVERIFY(Child != -1);
    if (Child == 0) {
        {
            TTeardownLimit Limit{std::chrono::milliseconds(limitMs)};
            Limit.Arm(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(teardownMs));
        }
        _exit(7);
    }
    int Ended = 0;
    QCOMPARE(waitpid(Child, &Ended, 0), Child);
    QVERIFY(WIFEXITED(Ended));
    QCOMPARE(WEXITSTATUS(Ended), status);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
