#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>

namespace {

constexpr int W = 71;
constexpr int H = 96;
constexpr int BackNumber = 155;

int Number(int Suit, int Value) {
    return 100 + 13 * Suit + (Value == 14 ? 1 : Value);
}

bool IsRedInk(QRgb Px) {
    return qAlpha(Px) == 255 && qRed(Px) > 150 && qGreen(Px) < 90 && qBlue(Px) < 90;
}

bool IsInk(QRgb Px) {
    return qAlpha(Px) == 255 && qGray(Px) < 200;
}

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
    void selectionBandStaysBlank();
    void bottomIndexIsTheTopOneTurned();
    void iconSizes();

private:
    std::map<int, QImage> Cards;
};

void TestCardArt::initTestCase() {
    const QDir Dir(QStringLiteral(CARDART_DIR));
    for (int Suit = 0; Suit < 4; ++Suit) {
        for (int Value = 2; Value <= 14; ++Value) {
            Cards[Number(Suit, Value)];
        }
    }
    Cards[BackNumber];
    for (auto& [N, Image] : Cards) {
        QImageReader Reader(Dir.filePath(QString::number(N) + ".png"));
        QCOMPARE(Reader.format(), QByteArray("png"));
        Image = Reader.read();
        QVERIFY2(!Image.isNull(), qPrintable(Reader.errorString()));
        QCOMPARE(Image.size(), QSize(W, H));
        Image = Image.convertToFormat(QImage::Format_ARGB32);
    }
}

void TestCardArt::folderHoldsExactlyTheDeck() {
    QStringList Expected;
    for (const auto& Entry : Cards) {
        Expected << QString::number(Entry.first) + ".png";
    }
    const QStringList Present =
        QDir(QStringLiteral(CARDART_DIR)).entryList({"*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(Present, Expected);
    QVERIFY(!Present.contains("153.png") && !Present.contains("154.png"));
}

void TestCardArt::picturesAreDistinct() {
    for (auto A = Cards.begin(); A != Cards.end(); ++A) {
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
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb Px = Card.pixel(x, y);
                const bool InIndex = x >= 4 && x < 16 && y >= 4 && y < 26;
                AllRed += IsRedInk(Px);
                IndexRed += InIndex && IsRedInk(Px);
                IndexInk += InIndex && IsInk(Px);
            }
        }
        QVERIFY2(IndexInk > 30, qPrintable(QString::number(Value)));
        if (Red) {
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
        for (int Value = 2; Value <= 10; ++Value) {
            const QImage& Card = Cards.at(Number(Suit, Value));
            int Ink = 0;
            for (int y = 4; y < H - 4; ++y) {
                for (int x = 16; x < W - 16; ++x) {
                    Ink += IsInk(Card.pixel(x, y));
                }
            }
            QVERIFY2(Ink > Previous,
                     qPrintable(QStringLiteral("%1 of suit %2").arg(Value).arg(Suit)));
            Previous = Ink;
        }
    }
}

// The game draws its 4-pixel selection frame over the card's rim, so nothing but
// the outline and the rounded corners may sit there.
void TestCardArt::selectionBandStaysBlank() {
    for (const auto& [N, Card] : Cards) {
        const QString Name = QString::number(N);
        QVERIFY2(qAlpha(Card.pixel(0, 0)) < 64 && qAlpha(Card.pixel(W - 1, H - 1)) < 64,
                 qPrintable(Name));
        QVERIFY2(IsInk(Card.pixel(W / 2, 0)) && IsInk(Card.pixel(0, H / 2)), qPrintable(Name));
        for (int y = 1; y < H - 1; ++y) {
            for (int x = 1; x < W - 1; ++x) {
                const bool InBand = x < 4 || y < 4 || x >= W - 4 || y >= H - 4;
                const bool NearCorner = (x < 6 || x >= W - 6) && (y < 6 || y >= H - 6);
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
                const QRgb B = Card.pixel(W - 1 - x, H - 1 - y);
                Worst = std::max({Worst, std::abs(qRed(A) - qRed(B)),
                                  std::abs(qGreen(A) - qGreen(B)), std::abs(qBlue(A) - qBlue(B))});
            }
        }
        QVERIFY2(Worst <= 48, qPrintable(QStringLiteral("%1 differs by %2").arg(N).arg(Worst)));
    }
}

void TestCardArt::iconSizes() {
    for (const int Size : {16, 32, 48, 64, 128, 256}) {
        const QString Path = QStringLiteral(ICON_DIR "/%1x%1/apps/vantrel.png").arg(Size);
        const QImage Icon(Path);
        QCOMPARE(Icon.size(), QSize(Size, Size));
        QVERIFY2(qAlpha(Icon.pixel(0, 0)) == 0, qPrintable(Path));
        QVERIFY2(qAlpha(Icon.pixel(Size / 2, Size / 2)) == 255, qPrintable(Path));
    }
}

QTEST_GUILESS_MAIN(TestCardArt)
#include "test_cardart.moc"
