#include "pictures/picture.h"
#include "tests/pngfixture.h"

#include <QTest>

#include <optional>

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void decodeBounds_data();
    void decodeBounds();
};

namespace {

// The raw rows of an interlaced picture of Width x Height in 8-bit RGBA, pass by pass.
QByteArray InterlacedRows(int Width, int Height) {
    // Adam7: each pass takes every DX-th pixel from X0 of every DY-th row from Y0.
    const int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray Rows;
    for (const auto& [X0, Y0, DX, DY] : Passes) {
        const int Columns = (Width - X0 + DX - 1) / DX;
        const int Count = (Height - Y0 + DY - 1) / DY;
        if (Columns > 0 && Count > 0) {
            Rows += Detail::RawRows(Columns * 4, Count, true);
        }
    }
    return Rows;
}

// A stored block of Length zero bytes, not the last.
QByteArray StoredZeros(quint16 Length) {
    const quint16 Complement = quint16(~Length);
    QByteArray Block(1, char(0));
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
void TestPictures::decodeBounds_data() {
    using namespace Detail;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<QString>("reason"); // empty: decodes
    const QSize Card(71, 96);
    const QSize Twin(142, 192);
    const QByteArray Flat = Zlib(RawRows(284, 96, false), 9);

    QTest::newRow("noise, flushed at every row") // 192 blocks and 192 empty ones
        << PngOf(142, 192, 8, 6, false, Zlib(RawRows(568, 192, true), 6, 8, 568)) << Twin << "";
    QTest::newRow("noise in blocks of 128 bytes")
        << PngOf(71, 96, 8, 6, false, Zlib(RawRows(284, 96, true), 6, 1)) << Card << "";
    QTest::newRow("noise stored, at the limit")
        << PngOf(170, 192, 8, 6, false, Zlib(RawRows(680, 192, true), 0)) << Twin << "";
    QTest::newRow("interlaced noise stored")
        << PngOf(142, 192, 8, 6, true, Zlib(InterlacedRows(142, 192), 0)) << Twin << "";
    QTest::newRow("a byte a row beyond the limit")
        << PngOf(171, 192, 8, 6, false, Flat) << Twin
        << "The picture is too large to decode (171 x 192 pixels)";
    QTest::newRow("more pixels than the limit")
        << PngOf(1366, 192, 1, 0, false, Flat) << Twin
        << "The picture is too large to decode (1366 x 192 pixels)";

    QTest::newRow("64 KB after the end of the stream")
        << Png(71, 96, false, Flat + QByteArray(64 * 1024, 0)) << Card
        << "The picture data is far larger than its rows need";
    QTest::newRow("4000 empty stored blocks first")
        << PaddedPicture(101, 71, 96, true, 4000) << Card
        << "The picture data is padded with empty blocks";
    QTest::newRow("a block for each byte") << Png(71, 96, false, OneByteBlocks(96 * 285)) << Card
                                           << "The picture data is cut into too many blocks";
    QTest::newRow("stream ending at row 50") << Png(71, 96, false, Zlib(RawRows(284, 50, true), 0))
                                             << Card << "The picture data ends before its last row";
    QTest::newRow("stream ending at row 50, small") // never inflated but by libpng
        << Png(71, 96, false, Zlib(RawRows(284, 50, false), 9)) << Card
        << "The picture data ends before its last row";
    QTest::newRow("invalid block type after 10 KB")
        << Png(71, 96, false, QByteArray("\x78\x01", 2) + StoredZeros(10000) + char(6)) << Card
        << "The picture is damaged (compressed data)";

    const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("cut inside the signature")
        << Signature.left(3) << Card << "The file ends too early";
    QTest::newRow("zero width") << PngOf(0, 96, 8, 6, false, Flat) << Card
                                << "The picture is damaged (header)";
    QTest::newRow("no header") << Signature + PngChunk("IDAT", Flat) + PngChunk("IEND", {}) << Card
                               << "The picture is damaged (its parts are missing or out of order)";
    QTest::newRow("a critical chunk unknown")
        << PngOf(71, 96, 8, 6, false, Flat, PngChunk("QZYX", "?")) << Card
        << "The picture holds a part this game cannot read";
}

void TestPictures::decodeBounds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, kept);
    QFETCH(QString, reason);
    QString Error;
    const std::optional<TDecoded> Picture = Decode(bytes, kept, "x.png", Error);
    if (reason.isEmpty()) {
        QVERIFY2(Picture, qPrintable(Error));
        QCOMPARE(Picture->Corner.size(), Picture->Size.boundedTo(kept));
    } else {
        QVERIFY(!Picture);
        QCOMPARE(Error, "Unable to load picture \"x.png\": " + reason);
    }
}

QTEST_GUILESS_MAIN(TestPictures)
#include "test_pictures.moc"
