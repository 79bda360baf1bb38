/*
 * Tests helpers that need no window: parsing integers, moving a frame into a screen area, decoding
 * PNG data within bounds, escaping control characters, and ending a teardown that takes too long.
 * Qt Test pairs the slots by name: the one ending in _data fills a table, and its partner then
 * runs once per row, fetching the columns by the names given there. A column's name and type must
 * therefore match in both slots. The PNG rows are built in memory, and the teardown rows run in a
 * forked child, since the limit ends a whole process.
 */
#include "desktop/onscreen.h"
#include "desktop/teardown.h"
#include "pictures/picture.h"
#include "tests/pngfixture.h"
#include "text/escaped.h"
#include "text/strtoint.h"

#include <QRect>
#include <QTest>

#include <optional>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// Lets a test table column hold this type. It has to stand at file scope, ahead of the first
// addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(std::optional<int32_t>)

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void strToInt_data();
    void strToInt();
    void placeInside_data();
    void placeInside();
    void decodeBounds_data();
    void decodeBounds();
    void escaped_data();
    void escaped();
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
    // The magnitude 2147483648 does not fit a positive int32_t, so a parser that reads the digits
    // first and negates afterwards would fail here.
    QTest::newRow("smallest") << "-2147483648" << std::optional<int32_t>(INT32_MIN);
    QTest::newRow("one below the smallest") << "-2147483649" << Refused;
    QTest::newRow("far beyond 64 bits") << "99999999999999999999999" << Refused;
    QTest::newRow("leading zeros")
        << "-0000000000002147483648" << std::optional<int32_t>(INT32_MIN);
    QTest::newRow("minus zero") << "-0" << std::optional<int32_t>(0);
    QTest::newRow("two signs") << "+-1" << Refused;
    // Slash (0x2F) and colon (0x3A) are the neighbours of '0' to '9' (0x30 to 0x39), so a range
    // check off by one at either end shows up.
    QTest::newRow("next to the digits: slash") << "1/" << Refused;
    QTest::newRow("next to the digits: colon") << "1:" << Refused;
    QTest::newRow("space before") << " 1" << Refused;
    QTest::newRow("space after") << "1 " << Refused;
    // Unicode classes these as decimal digits too, so a test like QChar::isDigit would let them
    // through; only ASCII digits count.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662") << Refused;
    QTest::newRow("full-width digit") << QString::fromUtf8("\uff11") << Refused;
    QTest::newRow("superscript two") << QString::fromUtf8("1\u00b2") << Refused;
    // In a QString this is a surrogate pair, so code that walks the text sees two units, neither
    // of them a digit.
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
    // The condition asks whether a value is expected, not whether it is nonzero: "-0" expects 0
    // and so no message.
    QCOMPARE(Said, value ? QString() : "\"" + text + "\" is an invalid integer");
    // A refused row compares 0 with 0 here; the message check above is what tells a refusal from a
    // parsed 0.
    QCOMPARE(Got.value_or(0), value.value_or(0));
}

void TestPlatform::placeInside_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("place");
    const QRect FullHd(0, 0, 1920, 1080);
    const QRect Framed(199, 56, 868, 731); // 866 x 706 with a title bar and borders
    QTest::newRow("fits: stays") << Framed << FullHd << QPoint(199, 56);
    // The frame's bottom is 56 + 731 = 787, beyond 740, so y becomes 740 - 731 = 9. Its right
    // edge, 199 + 868 = 1067, fits in 1366, so x stays.
    QTest::newRow("1366 x 768 with a panel: up just enough")
        << Framed << QRect(0, 0, 1366, 740) << QPoint(199, 9);
    // Both sides stick out: x becomes 1024 - 868 = 156 and y becomes 768 - 731 = 37.
    QTest::newRow("1024 x 768: left just enough, then up")
        << Framed << QRect(0, 0, 1024, 768) << QPoint(156, 37);
    // At 868 the frame is wider than the 800 available, so x falls back to the area's left edge
    // instead of 800 - 868 = -68. The bottom, 787, still fits.
    QTest::newRow("narrower than the area: at its left edge")
        << Framed << QRect(0, 0, 800, 800) << QPoint(0, 56);
    QTest::newRow("larger both ways: at the top-left corner")
        << Framed << QRect(0, 0, 640, 480) << QPoint(0, 0);
    QTest::newRow("panel at the top and left")
        << QRect(10, 10, 300, 200) << QRect(64, 32, 1000, 700) << QPoint(64, 32);
    // Areas need not start at 0: x rises from 1900 to 1920, the second screen's left edge.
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
    // The sleep is finite on purpose: should the limit not act, the child ends with 7 after 20
    // seconds and the row fails instead of hanging.
    QTest::newRow("hangs: ends with the armed status") << 300 << 20000 << 3;
}

// In a child process, which the limit may end.
void TestPlatform::teardownLimit() {
    QFETCH(int, limitMs);
    QFETCH(int, teardownMs);
    QFETCH(int, status);
    // The limit is created and armed after the fork, in the child, so the test process lives on to
    // read the status.
    const pid_t Child = fork();
    QVERIFY(Child != -1);
    if (Child == 0) {
        {
            // The inner block destroys Limit before _exit, which runs no destructors itself;
            // status 7 thus also shows that the destructor returned.
            TTeardownLimit Limit{std::chrono::milliseconds(limitMs)};
            Limit.Arm(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(teardownMs));
        }
        // Not exit(): the child is a copy of the test program and would run its exit handlers and
        // flush its copied output buffers a second time.
        _exit(7);
    }
    int Ended = 0;
    QCOMPARE(waitpid(Child, &Ended, 0), Child);
    // The exit status means something only after a normal exit; a child killed by a signal fails
    // here.
    QVERIFY(WIFEXITED(Ended));
    QCOMPARE(WEXITSTATUS(Ended), status);
}

QTEST_GUILESS_MAIN(TestPlatform)
namespace {

// The raw rows of an interlaced picture of Width x Height in 8-bit RGBA, pass by pass.
QByteArray InterlacedRows(int Width, int Height) {
    // Adam7: each pass takes every DX-th pixel from X0 of every DY-th row from Y0.
    const int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray Rows;
    for (const auto& [X0, Y0, DX, DY] : Passes) {
        // Rounds up, as a partly covered step still holds a pixel: width 142 in the first pass
        // gives (142 + 7) / 8 = 18. Width 1 in the second gives (1 - 4 + 7) / 8 = 0.
        const int Columns = (Width - X0 + DX - 1) / DX;
        const int Count = (Height - Y0 + DY - 1) / DY;
        // A pass without pixels adds nothing to the stream, not even filter bytes for its rows.
        if (Columns > 0 && Count > 0) {
            Rows += Detail::RawRows(Columns * 4, Count, true);
        }
    }
    return Rows;
}

// A stored block of Length zero bytes, not the last.
QByteArray StoredZeros(quint16 Length) {
    const quint16 Complement = quint16(~Length);
    // Bit 0 clear means more blocks follow, and the two type bits 00 mean stored.
    QByteArray Block(1, char(0));
    // Deflate wants the length and then its complement, low byte first: 10000 is 0x2710, giving 10
    // 27 EF D8.
    for (const quint16 Half : {Length, Complement}) {
        Block += char(Half & 0xff);
        Block += char(Half >> 8);
    }
    return Block + QByteArray(Length, 0);
}

} // namespace

// What decoding costs is bounded by the rows kept, not by the data: a stream is refused as
// soon as it holds far more than those rows stored, empty blocks, or blocks of next to
// nothing, and a picture whose rows kept are too large to decode quickly; data that no
// common writer would make smaller is not.
void TestPlatform::decodeBounds_data() {
    using namespace Detail;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<QString>("reason"); // empty: decodes
    const QSize Card(71, 96);
    const QSize Twin(142, 192);
    // Also the data of pictures with other sizes below; their expected reasons concern the header,
    // not this mismatch.
    const QByteArray Flat = Zlib(RawRows(284, 96, false), 9);

    QTest::newRow("noise, flushed at every row") // 192 blocks and 192 empty ones
        << PngOf(142, 192, 8, 6, false, Zlib(RawRows(568, 192, true), 6, 8, 568)) << Twin << "";
    QTest::newRow("noise in blocks of 128 bytes")
        << PngOf(71, 96, 8, 6, false, Zlib(RawRows(284, 96, true), 6, 1)) << Card << "";
    // With the 171-pixel row further down, this brackets the limit for a kept part of 142 x 192:
    // 170 columns decode, 171 do not.
    QTest::newRow("noise stored, at the limit")
        << PngOf(170, 192, 8, 6, false, Zlib(RawRows(680, 192, true), 0)) << Twin << "";
    QTest::newRow("interlaced noise stored")
        << PngOf(142, 192, 8, 6, true, Zlib(InterlacedRows(142, 192), 0)) << Twin << "";
    QTest::newRow("a byte a row beyond the limit")
        << PngOf(171, 192, 8, 6, false, Flat) << Twin
        << "The picture is too large to decode (171 x 192 pixels)";
    // At 1 bit a pixel a row takes just 171 bytes, fewer than the 680 accepted above, so a check
    // of row bytes alone would miss it.
    QTest::newRow("more pixels than the limit")
        << PngOf(1366, 192, 1, 0, false, Flat) << Twin
        << "The picture is too large to decode (1366 x 192 pixels)";

    QTest::newRow("64 KB after the end of the stream")
        << Png(71, 96, false, Flat + QByteArray(64 * 1024, 0)) << Card
        << "The picture data is far larger than its rows need";
    QTest::newRow("4000 empty stored blocks first")
        << PaddedPicture(101, 71, 96, true, 4000) << Card
        << "The picture data is padded with empty blocks";
    // A raw row is one filter byte and 71 * 4 = 284 bytes of pixels, so 96 rows make 27360 blocks.
    QTest::newRow("a block for each byte") << Png(71, 96, false, OneByteBlocks(96 * 285)) << Card
                                           << "The picture data is cut into too many blocks";
    QTest::newRow("stream ending at row 50") << Png(71, 96, false, Zlib(RawRows(284, 50, true), 0))
                                             << Card << "The picture data ends before its last row";
    QTest::newRow("stream ending at row 50, small") // never inflated but by libpng
        << Png(71, 96, false, Zlib(RawRows(284, 50, false), 9)) << Card
        << "The picture data ends before its last row";
    // The 6 is binary 110: not the last block, type 11, which deflate reserves. The 10000 zeros
    // before it are valid and fill 35 rows of 285 bytes, so the damage is met midway.
    QTest::newRow("invalid block type after 10 KB")
        << Png(71, 96, false, QByteArray("\x78\x01", 2) + StoredZeros(10000) + char(6)) << Card
        << "The picture is damaged (compressed data)";

    const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);
    // These three bytes are a correct beginning, so the reason is the early end, not that this is
    // no PNG.
    QTest::newRow("cut inside the signature")
        << Signature.left(3) << Card << "The file ends too early";
    QTest::newRow("zero width") << PngOf(0, 96, 8, 6, false, Flat) << Card
                                << "The picture is damaged (header)";
    QTest::newRow("no header") << Signature + PngChunk("IDAT", Flat) + PngChunk("IEND", {}) << Card
                               << "The picture is damaged (its parts are missing or out of order)";
    // The capital first letter marks a chunk as critical: a reader that does not know it must
    // refuse the picture, where a small letter would let it skip the chunk.
    QTest::newRow("a critical chunk unknown")
        << PngOf(71, 96, 8, 6, false, Flat, PngChunk("QZYX", "?")) << Card
        << "The picture holds a part this game cannot read";
}

void TestPlatform::decodeBounds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, kept);
    QFETCH(QString, reason);
    QString Error;
    const std::optional<TDecoded> Picture = Decode(bytes, kept, "x.png", Error);
    if (reason.isEmpty()) {
        QVERIFY2(Picture, qPrintable(Error));
        // The smaller of picture and kept size on each side: 170 x 192 with 142 x 192 kept gives
        // 142 x 192.
        QCOMPARE(Picture->Corner.size(), Picture->Size.boundedTo(kept));
    } else {
        QVERIFY(!Picture);
        QCOMPARE(Error, "Unable to load picture \"x.png\": " + reason);
    }
}

void TestPlatform::escaped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "cmagedeck/101.png" << "cmagedeck/101.png";
    QTest::newRow("other scripts") << QString::fromUtf8("Karten/\u00e4\u00df/\u6f22.png")
                                   << QString::fromUtf8("Karten/\u00e4\u00df/\u6f22.png");
    QTest::newRow("line ends and tab") << "a\r\nb\tc" << "a\\r\\nb\\tc";
    QTest::newRow("terminal escape") << "x\x1b[31mred" << "x\\x1b[31mred";
    // Joined from single characters because a literal would end at the NUL, and "\x9bb" would be
    // read as one hex escape. The final b of the result is the plain letter.
    QTest::newRow("NUL, DEL and a C1 control")
        << QString("a") + QChar(0) + QChar(0x7f) + QChar(0x9b) + "b" << "a\\x00\\x7f\\x9bb";
    QTest::newRow("line separator") << QString("a") + QChar(0x2028) + "b" << "a\\u2028b";
}

void TestPlatform::escaped() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Escaped(text), shown);
}

#include "test_platform.moc"
