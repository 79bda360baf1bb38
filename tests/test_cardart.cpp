/*
 * Checks the card pictures and icons on disk by looking at their pixels. initTestCase loads a
 * picture and a twin of twice the size for each face and for the back into two maps, and most
 * later tests only read those maps. When it fails, Qt Test skips the other tests, so they can rely
 * on every entry being present and of the right size. Small pixel rules for ink, red ink and paper
 * turn the look of a card into counts that can be compared.
 */
#include "cards/cards.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>

namespace {

int Number(int32_t Suit, int32_t Value) {
    return CardNumber(TCard{Suit, Value});
}

QString FileName(int N) {
    return QString::fromStdString(PictureFileName(N));
}

QString TwinName(int N) {
    return QString::fromStdString(TwinFileName(N));
}

// Returns a null image, after a warning that names the file, when the file is missing, is not a
// PNG or has another size, so the caller has only isNull to check.
QImage ReadPng(const QString& Path, QSize Size) {
    QImageReader Reader(Path);
    if (Reader.format() != "png") {
        qWarning("%s is missing or not a PNG file", qPrintable(Path));
        return {};
    }
    const QImage Image = Reader.read();
    // A failed read gives a null image of 0 x 0, so this catches it too, and the reader's error
    // string tells why.
    if (Image.size() != Size) {
        qWarning("%s: %s, %dx%d", qPrintable(Path), qPrintable(Reader.errorString()), Image.width(),
                 Image.height());
        return {};
    }
    // QImage treats images of different formats as unequal. Without one common format, two files
    // that look the same but are stored differently would pass as distinct.
    return Image.convertToFormat(QImage::Format_ARGB32);
}

// Pictures are compared on premultiplied colours, so the transparent corners weigh right.
QImage Premultiplied(const QImage& Image) {
    return Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The image must have a 32-bit format. scanLine detaches an image that shares its data, so the
// callers pass local copies and the originals stay as they are.
QRgb* Row(QImage& Image, int y) {
    return reinterpret_cast<QRgb*>(Image.scanLine(y));
}

// The largest difference of the four channels.
int Difference(QRgb A, QRgb B) {
    return std::max({std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)),
                     std::abs(qBlue(A) - qBlue(B)), std::abs(qAlpha(A) - qAlpha(B))});
}

// Each 2 x 2 block averaged.
QImage HalfSize(const QImage& Image) {
    QImage Source = Premultiplied(Image);
    // An odd last row or column would be dropped; the twins measure exactly twice the card, so
    // nothing is lost.
    QImage Result(Source.width() / 2, Source.height() / 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Result.height(); ++y) {
        const QRgb* Top = Row(Source, 2 * y);
        const QRgb* Bottom = Row(Source, 2 * y + 1);
        for (int x = 0; x < Result.width(); ++x) {
            const QRgb Block[] = {Top[2 * x], Top[2 * x + 1], Bottom[2 * x], Bottom[2 * x + 1]};
            int Sum[4] = {};
            for (const QRgb Px : Block) {
                Sum[0] += qRed(Px);
                Sum[1] += qGreen(Px);
                Sum[2] += qBlue(Px);
                Sum[3] += qAlpha(Px);
            }
            // Adding 2 before dividing by 4 rounds to the nearest value: channels of 255, 255, 0
            // and 0 sum to 510, and 512 / 4 gives 128, where 510 / 4 would be cut to 127.
            Row(Result, y)[x] =
                qRgba((Sum[0] + 2) / 4, (Sum[1] + 2) / 4, (Sum[2] + 2) / 4, (Sum[3] + 2) / 4);
        }
    }
    return Result;
}

// Pixels that differ by more than a quarter of the range in some channel.
int PixelsApart(const QImage& A, const QImage& B) {
    QImage PA = Premultiplied(A);
    QImage PB = Premultiplied(B);
    int Count = 0;
    // The loops follow A's size, so B must be at least as large; the callers pass images of equal
    // size.
    for (int y = 0; y < PA.height(); ++y) {
        for (int x = 0; x < PA.width(); ++x) {
            // The comparison adds 0 or 1: a difference of 64 is let through, 65 counts.
            Count += Difference(Row(PA, y)[x], Row(PB, y)[x]) > 64;
        }
    }
    return Count;
}

// Only fully opaque, strong red counts: 200, 40, 40 does, a pale edge pixel such as 230, 120, 120
// does not.
bool IsRedInk(QRgb Px) {
    return qAlpha(Px) == 255 && qRed(Px) > 150 && qGreen(Px) < 90 && qBlue(Px) < 90;
}

// qGray weighs red, green and blue 11, 16 and 5 parts in 32, so even the lightest red ink, 255,
// 89, 89, comes to 146. Red ink is therefore also ink, which lets suitColours set one count
// against the other.
bool IsInk(QRgb Px) {
    return qAlpha(Px) == 255 && qGray(Px) < 200;
}

// There is a gap between paper and ink: an opaque grey of 220 is neither.
bool IsPaper(QRgb Px) {
    return qAlpha(Px) == 255 && qRed(Px) >= 240 && qGreen(Px) >= 240 && qBlue(Px) >= 240;
}

} // namespace

class TestCardArt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void folderHoldsExactlyTheDeck();
    void picturesAreDistinct();
    void suitColours_data();
    void suitColours();
    void pipInkGrowsWithValue();
    void selectionBandStaysBlank_data();
    void selectionBandStaysBlank();
    void bottomIndexIsTheTopOneTurned();
    void iconSizes();
    void twinsAreDrawnAtTheirSize();

private:
    // Both maps are keyed by card number. Qt Test runs all slots on one object, so what
    // initTestCase loads stays for the tests after it.
    std::map<int, QImage> Cards;
    std::map<int, QImage> Twins;
};

void TestCardArt::initTestCase() {
    const QDir Dir(QStringLiteral(CARDART_DIR));
    for (int32_t Suit = 0; Suit < 4; ++Suit) {
        for (int32_t Value = 2; Value <= 14; ++Value) {
            // Naming the key is enough to insert an empty image; the loop below fills it. Four
            // suits of 13 values, with the ace as 14, and the back make 53 entries.
            Cards[Number(Suit, Value)];
        }
    }
    Cards[BackNumber];
    for (auto& [N, Image] : Cards) {
        Image = ReadPng(Dir.filePath(FileName(N)), QSize(CardWidth, CardHeight));
        QVERIFY(!Image.isNull());
        Twins[N] = ReadPng(Dir.filePath(TwinName(N)), QSize(2 * CardWidth, 2 * CardHeight));
        QVERIFY(!Twins[N].isNull());
    }
}

void TestCardArt::folderHoldsExactlyTheDeck() {
    QStringList Expected;
    for (const auto& Entry : Cards) {
        Expected << FileName(Entry.first) << TwinName(Entry.first);
    }
    Expected.sort();
    // The directory's order need not be that of QStringList::sort, so both lists are sorted the
    // same way before they are compared. A stray PNG fails the test as surely as a missing one.
    QStringList Present = QDir(QStringLiteral(CARDART_DIR)).entryList({"*.png"}, QDir::Files);
    Present.sort();
    QCOMPARE(Present, Expected);
    // The expected names come from the card numbers themselves, so the comparison above would
    // accept these two if a number ever led to them. This rules them out independently.
    QVERIFY(!Present.contains("153.png") && !Present.contains("154.png"));
}

void TestCardArt::picturesAreDistinct() {
    for (auto A = Cards.begin(); A != Cards.end(); ++A) {
        // Starting after A compares each pair once and no picture with itself: 53 * 52 / 2 = 1378
        // pairs.
        for (auto B = std::next(A); B != Cards.end(); ++B) {
            QVERIFY2(
                A->second != B->second,
                qPrintable(QStringLiteral("%1 and %2 look alike").arg(A->first).arg(B->first)));
        }
    }
}

void TestCardArt::suitColours_data() {
    QTest::addColumn<int>("Suit");
    QTest::addColumn<bool>("Red");
    QTest::newRow("clubs") << 0 << false;
    QTest::newRow("diamonds") << 1 << true;
    QTest::newRow("hearts") << 2 << true;
    QTest::newRow("spades") << 3 << false;
}

// Red suits are red in their corner index; black suits carry no red anywhere.
void TestCardArt::suitColours() {
    QFETCH(int, Suit);
    QFETCH(bool, Red);
    for (int Value = 2; Value <= 14; ++Value) {
        const QImage& Card = Cards.at(Number(Suit, Value));
        int IndexRed = 0;
        int IndexInk = 0;
        int AllRed = 0;
        for (int y = 0; y < CardHeight; ++y) {
            for (int x = 0; x < CardWidth; ++x) {
                const QRgb Px = Card.pixel(x, y);
                // The corner index is looked for in a box of 12 x 22 pixels, columns 4 to 15 and
                // rows 4 to 25, inside the 4-pixel rim.
                const bool InIndex = x >= 4 && x < 16 && y >= 4 && y < 26;
                AllRed += IsRedInk(Px);
                IndexRed += InIndex && IsRedInk(Px);
                IndexInk += InIndex && IsInk(Px);
            }
        }
        // Without this, a blank card would pass as a black suit, since it has no red either.
        QVERIFY2(IndexInk > 30, qPrintable(QString::number(Value)));
        if (Red) {
            // More than half of the index ink must be red: with 31 ink pixels, at least 16.
            QVERIFY2(IndexRed > IndexInk / 2, qPrintable(QString::number(Value)));
        } else {
            QVERIFY2(AllRed == 0, qPrintable(QString::number(Value)));
        }
    }
}

// More pips, more ink between the corner columns: catches missing or stacked pips.
void TestCardArt::pipInkGrowsWithValue() {
    for (int Suit = 0; Suit < 4; ++Suit) {
        int Previous = 0;
        // Stops at 10 because the values above it, 11 to 14, do not stand for a number of pips.
        // Previous starts at 0, so the two must already show some ink.
        for (int Value = 2; Value <= 10; ++Value) {
            const QImage& Card = Cards.at(Number(Suit, Value));
            int Ink = 0;
            for (int y = 4; y < CardHeight - 4; ++y) {
                // Leaves out 16 columns on each side, which hold the corner indices, so a wider
                // index such as that of the 10 does not pass for pips.
                for (int x = 16; x < CardWidth - 16; ++x) {
                    Ink += IsInk(Card.pixel(x, y));
                }
            }
            QVERIFY2(Ink > Previous,
                     qPrintable(QStringLiteral("%1 of suit %2").arg(Value).arg(Suit)));
            Previous = Ink;
        }
    }
}

// The game draws its 4-pixel selection bars over the card's rim, so nothing but the
// outline and the rounded corners may sit there.
void TestCardArt::selectionBandStaysBlank_data() {
    QTest::addColumn<int>("Scale");
    QTest::newRow("pictures") << 1;
    QTest::newRow("twins, under bars of twice as many pixels") << 2;
}

void TestCardArt::selectionBandStaysBlank() {
    QFETCH(int, Scale);
    const int Width = CardWidth * Scale;
    const int Height = CardHeight * Scale;
    // Both maps have the same type, so the choice yields a reference to one of them and copies no
    // images. The back is checked along with the faces.
    for (const auto& [N, Card] : Scale == 1 ? Cards : Twins) {
        const QString Name = QString::number(N);
        QVERIFY2(qAlpha(Card.pixel(0, 0)) < 64 && qAlpha(Card.pixel(Width - 1, Height - 1)) < 64,
                 qPrintable(Name));
        QVERIFY2(IsInk(Card.pixel(Width / 2, 0)) && IsInk(Card.pixel(0, Height / 2)),
                 qPrintable(Name));
        // Starts one picture pixel in, two for a twin, because the outermost line is the outline,
        // which was just required to be ink.
        for (int y = Scale; y < Height - Scale; ++y) {
            for (int x = Scale; x < Width - Scale; ++x) {
                const int Band = 4 * Scale;
                const int Corner = 6 * Scale;
                const bool InBand = x < Band || y < Band || x >= Width - Band || y >= Height - Band;
                // Only the corner squares are excused, where both coordinates are near an edge. In
                // a picture, 5,2 is skipped, while 6,2 already has to be paper.
                const bool NearCorner =
                    (x < Corner || x >= Width - Corner) && (y < Corner || y >= Height - Corner);
                if (InBand && !NearCorner) {
                    QVERIFY2(IsPaper(Card.pixel(x, y)),
                             qPrintable(QStringLiteral("%1 at %2,%3").arg(N).arg(x).arg(y)));
                }
            }
        }
    }
}

void TestCardArt::bottomIndexIsTheTopOneTurned() {
    for (const auto& [N, Card] : Cards) {
        if (N == BackNumber) {
            continue;
        }
        int Worst = 0;
        for (int y = 4; y < 26; ++y) {
            for (int x = 4; x < 16; ++x) {
                const QRgb A = Card.pixel(x, y);
                // A half turn of the card takes 4,4 to CardWidth - 5, CardHeight - 5, so each
                // pixel of the top index meets its counterpart in the bottom one.
                const QRgb B = Card.pixel(CardWidth - 1 - x, CardHeight - 1 - y);
                Worst = std::max({Worst, std::abs(qRed(A) - qRed(B)),
                                  std::abs(qGreen(A) - qGreen(B)), std::abs(qBlue(A) - qBlue(B))});
            }
        }
        QVERIFY2(Worst <= 48, qPrintable(QStringLiteral("%1 differs by %2").arg(N).arg(Worst)));
    }
}

void TestCardArt::iconSizes() {
    // ICONS has to expand to pairs of an edge length and a path.
    const std::pair<int, const char*> Icons[] = {ICONS};
    for (const auto& [Size, File] : Icons) {
        const QString Path = QString::fromUtf8(File);
        const QImage Icon(Path);
        // An icon that cannot be loaded is 0 x 0 and fails here, before pixel is asked for a point
        // outside it.
        QCOMPARE(Icon.size(), QSize(Size, Size));
        QVERIFY2(qAlpha(Icon.pixel(0, 0)) == 0, qPrintable(Path));
        QVERIFY2(qAlpha(Icon.pixel(Size / 2, Size / 2)) == 255, qPrintable(Path));
    }
}

// Halved, a twin matches its picture but for a few edge pixels; an enlargement of the picture,
// blocky or smooth, would differ from it only there, while a twin drawn at its size has
// sharper edges all round.
void TestCardArt::twinsAreDrawnAtTheirSize() {
    for (const auto& [N, Card] : Cards) {
        const QImage& Twin = Twins.at(N);
        const int Halved = PixelsApart(HalfSize(Twin), Card);
        // Fast scaling repeats each pixel as a 2 x 2 block. A twin made that way would halve back
        // to its picture exactly, so Halved alone would accept it; here it would score 0 and fail.
        const int Blocky = PixelsApart(
            Twin, Card.scaled(Twin.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        const int Smooth = PixelsApart(
            Twin, Card.scaled(Twin.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY2(Halved <= 16 && Blocky >= 100 && Smooth >= 100,
                 qPrintable(QStringLiteral("%1: %2 pixels apart halved, %3 from the blocky and "
                                           "%4 from the smooth enlargement")
                                .arg(N)
                                .arg(Halved)
                                .arg(Blocky)
                                .arg(Smooth)));
    }
}

// QImage works without a GUI application, but QPixmap does not, so the helpers have to stay with
// QImage.
QTEST_GUILESS_MAIN(TestCardArt)
#include "test_cardart.moc"
