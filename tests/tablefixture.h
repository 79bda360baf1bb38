#pragma once

#include "desktop/appstyle.h"
#include "table/poker.h"
#include "tests/cardfixture.h"
#include "tests/fixture.h"
#include "tests/pngfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <memory>

#include <sys/stat.h>
#include <zlib.h>

// A working directory with a cmagedeck/ of plain pictures whose red channel is the card
// number, so a test can tell exactly which file a slot shows.
class TPictureFolder {
public:
    explicit TPictureFolder(bool WithPictures = true) : Old(QDir::currentPath()) {
        if (WithPictures) {
            QDir(Dir.path()).mkdir("cmagedeck");
            for (int Number = 101; Number <= 155; ++Number) {
                QImage Picture(CardWidth, CardHeight, QImage::Format_RGB32);
                Picture.fill(QColor(Number, 40, 40));
                Picture.save(Dir.filePath(QString("cmagedeck/%1.png").arg(Number)), "PNG");
            }
        }
        QDir::setCurrent(Dir.path());
    }
    ~TPictureFolder() { QDir::setCurrent(Old); }
    TPictureFolder(const TPictureFolder&) = delete;
    TPictureFolder& operator=(const TPictureFolder&) = delete;

    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    // Each picture's twin at twice the size, green 80 where the picture has 40.
    void AddTwins() const {
        for (int Number = 101; Number <= 155; ++Number) {
            QImage Twin(2 * CardWidth, 2 * CardHeight, QImage::Format_RGB32);
            Twin.fill(QColor(Number, 80, 40));
            Twin.save(Dir.filePath(QString("cmagedeck/%1@2x.png").arg(Number)), "PNG");
        }
    }

private:
    QTemporaryDir Dir;
    QString Old;
};

// The card number a slot shows, 0 when it shows nothing.
inline int Shown(const TCardImage* Image) {
    const QPixmap Picture = Image->pixmap();
    return Picture.isNull() ? 0 : QColor(Picture.toImage().pixel(35, 48)).red();
}

namespace Detail {

// The start of a PNG of Width x Height pixels, its data cut short.
inline QByteArray PngHeader(quint32 Width, quint32 Height, bool Interlaced) {
    return Png(Width, Height, Interlaced, qCompress(QByteArray(64, 0)).mid(4));
}

// Raw deflate data, with the Adler-32 checksum and the length of what went in.
struct TDeflated {
    QByteArray Data;
    uLong Adler = adler32(0, nullptr, 0);
    uLong Length = 0;
};

// Compresses Chunk, Times over, into Into; Flush as deflate() takes it, after the last time.
inline void Deflate(z_stream& Stream, TDeflated& Into, const QByteArray& Chunk, int Times,
                    int Flush) {
    for (int t = 0; t < Times; ++t) {
        Into.Adler = adler32(Into.Adler, reinterpret_cast<const Bytef*>(Chunk.constData()),
                             uInt(Chunk.size()));
        Into.Length += uLong(Chunk.size());
        Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Chunk.constData()));
        Stream.avail_in = uInt(Chunk.size());
        do {
            char Out[65536];
            Stream.next_out = reinterpret_cast<Bytef*>(Out);
            Stream.avail_out = sizeof Out;
            deflate(&Stream, t == Times - 1 ? Flush : Z_NO_FLUSH);
            Into.Data.append(Out, qsizetype(sizeof Out - Stream.avail_out));
        } while (Stream.avail_out == 0);
    }
}

inline TDeflated DeflateRows(const QByteArray& Row, int Times, int Flush,
                             const QByteArray& First = {}) {
    z_stream Stream{};
    deflateInit2(&Stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    TDeflated Deflated;
    if (!First.isEmpty()) {
        Deflate(Stream, Deflated, First, 1, Z_NO_FLUSH);
    }
    Deflate(Stream, Deflated, Row, Times, Flush);
    deflateEnd(&Stream);
    return Deflated;
}

constexpr int TallWidth = 320; // its rows on view fit the decoding limits at scale 1
constexpr int TallHeight = 8192;
constexpr int PatternSide = 128;

// A PNG of TallWidth x TallHeight pixels, some 50 KB: PatternPixel in the top-left
// PatternSide x PatternSide, plain blue elsewhere. The rows below the pattern, alike for
// every card, are compressed once, and each card's rows are compressed on their own and put
// before them with a full flush between.
inline QByteArray TallPicture(int Number) {
    const qsizetype RowBytes = 1 + qsizetype(TallWidth) * 4;
    QByteArray Plain(RowBytes, 0);
    for (qsizetype i = 1; i < RowBytes; i += 4) {
        Plain[i + 2] = char(255);
        Plain[i + 3] = char(255);
    }
    // Below the pattern: one plain row, then rows filtered as "the same as above".
    static const TDeflated Rest = [&] {
        QByteArray Same(RowBytes, 0);
        Same[0] = 2;
        return DeflateRows(Same, TallHeight - PatternSide - 1, Z_FINISH, Plain);
    }();
    QByteArray Top;
    for (int y = 0; y < PatternSide; ++y) {
        QByteArray Row = Plain;
        for (int x = 0; x < PatternSide; ++x) {
            const QRgb Pixel = PatternPixel(Number, x, y);
            Row[1 + 4 * x] = char(qRed(Pixel));
            Row[2 + 4 * x] = char(qGreen(Pixel));
            Row[3 + 4 * x] = char(qBlue(Pixel));
        }
        Top += Row;
    }
    const TDeflated Corner = DeflateRows(Top, 1, Z_FULL_FLUSH);
    QByteArray Stream("\x78\x9c", 2);
    QDataStream Out(&Stream, QIODevice::Append);
    Out.writeRawData(Corner.Data.constData(), int(Corner.Data.size()));
    Out.writeRawData(Rest.Data.constData(), int(Rest.Data.size()));
    Out << quint32(adler32_combine(Corner.Adler, Rest.Adler, z_off_t(Rest.Length)));
    return Png(TallWidth, TallHeight, false, Stream);
}

// An interlaced PNG of 142 x 192 pixels of PatternPixel, as large as a twin.
inline QByteArray InterlacedTwin(int Number) {
    // Adam7: each pass takes every DX-th pixel from X0 of every DY-th row from Y0.
    const int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray Raw;
    for (const auto& [X0, Y0, DX, DY] : Passes) {
        for (int y = Y0; y < 192; y += DY) {
            Raw += char(0);
            for (int x = X0; x < 142; x += DX) {
                const QRgb Pixel = PatternPixel(Number, x, y);
                Raw += char(qRed(Pixel));
                Raw += char(qGreen(Pixel));
                Raw += char(qBlue(Pixel));
                Raw += char(255);
            }
        }
    }
    return Png(142, 192, true, qCompress(Raw).mid(4));
}

// A PNG of Width x Height pixels of PatternPixel, with Extra, whole chunks, before its data.
inline QByteArray PatternPng(int Number, int Width, int Height, const QByteArray& Extra = {}) {
    QImage Picture(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            Picture.setPixel(x, y, PatternPixel(Number, x, y));
        }
    }
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    if (!Buffer.open(QIODevice::WriteOnly) || !Picture.save(&Buffer, "PNG")) {
        qFatal("could not write a pattern picture");
    }
    return Bytes.insert(8 + 25, Extra); // after the signature and IHDR
}

// A card's signature and IHDR, then a chunk of Type that declares 2 GiB and holds 16 bytes:
// 57 bytes in all.
inline QByteArray DeclaredChunk(const QByteArray& Type) {
    QByteArray Bytes = PngHeader(CardWidth, CardHeight, false).left(8 + 25);
    QDataStream Out(&Bytes, QIODevice::Append);
    Out << quint32(0x7fffffff);
    Out.writeRawData(Type.constData(), 4);
    Out.writeRawData(QByteArray(16, 'x').constData(), 16);
    return Bytes;
}

// 300 zTXt chunks, each inflating to 8 MB: 2.3 MB.
inline QByteArray ZtxtBomb() {
    static const QByteArray Chunks = [] {
        const QByteArray Text = QByteArray("Comment", 8) + char(0) +
                                qCompress(QByteArray(8 * 1000 * 1000, 'a'), 9).mid(4);
        QByteArray All;
        for (int i = 0; i < 300; ++i) {
            All += PngChunk("zTXt", Text);
        }
        return All;
    }();
    return Chunks;
}

// An interlaced PNG of 1 x 1048576 pixels, all its rows but its data cut short: 5 KB.
inline QByteArray TallInterlaced() {
    // Of the seven passes, those that start at x = 0 hold a pixel of 1 + 4 bytes in every
    // 8th, 8th, 4th and 2nd row.
    const qsizetype Rows = 1048576 / 8 + 1048576 / 8 + 1048576 / 4 + 1048576 / 2;
    const QByteArray Data = qCompress(QByteArray(Rows * 5, 0), 9).mid(4);
    return Png(1, 1048576, true, Data.left(Data.size() - 64)).chopped(12); // and no IEND
}

} // namespace Detail

// A picture of card Number of Width x Height, PatternPixel, just under the file size limit: a
// private chunk of 16 MiB - 64 KiB zero bytes before its data, written as a hole in the file
// so that a deck of them takes no room.
inline bool WriteNearLimit(const QString& Path, int Number, int Width, int Height) {
    constexpr qint64 Hole = 16 * 1024 * 1024 - 64 * 1024;
    static const uLong Crc = [] {
        uLong Sum = crc32(0, reinterpret_cast<const Bytef*>("prVt"), 4);
        const QByteArray Zeros(64 * 1024, 0);
        for (qint64 Done = 0; Done < Hole; Done += Zeros.size()) {
            Sum = crc32(Sum, reinterpret_cast<const Bytef*>(Zeros.constData()), uInt(Zeros.size()));
        }
        return Sum;
    }();
    const QByteArray Picture = Detail::PatternPng(Number, Width, Height);
    QByteArray Head = Picture.left(8 + 25);
    QDataStream Out(&Head, QIODevice::Append);
    Out << quint32(Hole);
    Out.writeRawData("prVt", 4);
    QByteArray Tail;
    QDataStream Rest(&Tail, QIODevice::WriteOnly);
    Rest << quint32(Crc);
    Tail += Picture.mid(8 + 25);
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Head) == Head.size() &&
           File.seek(Head.size() + Hole) && File.write(Tail) == Tail.size();
}

// Spoils one picture the ways a folder on disk can be spoilt.
// Name is a path below the folder Root.
inline void DamagePicture(const QString& Root, const QString& Name, const QString& Damage) {
    const QDir Folder(Root);
    const QString Path = Folder.filePath(Name);
    const QString Elsewhere = Folder.filePath("elsewhere.png");
    const int Number = QFileInfo(Path).baseName().section('@', 0, 0).toInt();
    // A picture of its own has the size of the picture it stands for, or of its twin.
    const int Twice = Name.contains("@2x") ? 2 : 1;
    const int Width = Twice * CardWidth;
    const int Height = Twice * CardHeight;
    if (Damage == "link to a picture") {
        QFile::copy(Path, Elsewhere);
    }
    if (!QFile::remove(Path)) {
        qFatal("no picture to damage at %s", qPrintable(Path));
    }
    const auto Write = [&](const QByteArray& Bytes) {
        QFile File(Path);
        return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
    };
    bool Done = true;
    if (Damage == "missing") {
    } else if (Damage == "empty") {
        Done = Write({});
    } else if (Damage == "not a PNG") {
        Done = Write("this is no picture\n");
    } else if (Damage == "cut short") {
        QImage Picture(CardWidth, CardHeight, QImage::Format_RGB32);
        Picture.fill(Qt::darkRed);
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Done = Buffer.open(QIODevice::WriteOnly) && Picture.save(&Buffer, "PNG") &&
               Write(Bytes.left(Bytes.size() / 2));
    } else if (Damage == "bad checksum") {
        // A plain picture whose data chunk's checksum is one bit off.
        QImage Picture(Width, Height, QImage::Format_RGB32);
        Picture.fill(Qt::darkRed);
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Done = Buffer.open(QIODevice::WriteOnly) && Picture.save(&Buffer, "PNG");
        const qsizetype Type = Bytes.indexOf("IDAT");
        if (Done && Type >= 4) {
            const qsizetype Crc = Type + 4 + qFromBigEndian<quint32>(Bytes.constData() + Type - 4);
            Bytes[Crc] = char(Bytes[Crc] ^ 1);
        }
        Done = Done && Type >= 4 && Write(Bytes);
    } else if (Damage == "directory") {
        Done = QDir().mkpath(Path);
    } else if (Damage == "FIFO") {
        Done = ::mkfifo(QFile::encodeName(Path).constData(), 0600) == 0;
    } else if (Damage == "dangling link") {
        Done = QFile::link(Folder.filePath("nowhere.png"), Path);
    } else if (Damage == "too large to decode") {
        Done = Write(Detail::PngHeader(20000, 20000, false));
    } else if (Damage == "interlaced too large") {
        Done = Write(Detail::PngHeader(2048, 2048, true));
    } else if (Damage == "tall") {
        Done = Write(Detail::TallPicture(Number));
    } else if (Damage == "interlaced twin") {
        Done = Write(Detail::InterlacedTwin(Number));
    } else if (Damage.startsWith("2 GiB ")) {
        Done = Write(Detail::DeclaredChunk(Damage.mid(6).toLatin1()));
    } else if (Damage == "zTXt bomb") {
        Done = Write(Detail::PatternPng(Number, Width, Height, Detail::ZtxtBomb()));
    } else if (Damage == "zTXt bomb, no data") {
        Done = Write(Detail::PngHeader(CardWidth, CardHeight, false).left(8 + 25) +
                     Detail::ZtxtBomb());
    } else if (Damage == "tall interlaced") {
        Done = Write(Detail::TallInterlaced());
    } else if (Damage == "many tiny chunks") {
        Done = Write(Detail::PatternPng(Number, Width, Height,
                                        Detail::PngChunk("prVt", {}).repeated(65536)));
    } else if (Damage == "near the size limit") {
        Done = WriteNearLimit(Path, Number, Width, Height);
    } else if (Damage == "procfs link") {
        // A regular file that says it holds 0 bytes and reads without end.
        Done = QFile::link("/proc/self/pagemap", Path);
    } else if (Damage == "sysfs link") {
        // A regular file of the kernel's that says it holds a page.
        Done = QFile::link("/sys/devices/system/cpu/online", Path);
    } else if (Damage == "empty dynamic blocks" || Damage == "empty stored blocks") {
        const bool Stored = Damage == "empty stored blocks";
        Done = Write(Detail::PaddedPicture(Number, Width, Height, Stored,
                                           Stored ? Detail::EmptyStoredBlockCount
                                                  : Detail::EmptyDynamicBlockCount));
    } else if (Damage == "over the size limit") {
        QFile File(Path);
        Done = File.open(QIODevice::WriteOnly) && File.resize(16 * 1024 * 1024 + 1);
    } else if (Damage == "link to a picture") {
        Done = QFile::link(Elsewhere, Path);
    } else {
        qFatal("unknown damage %s", qPrintable(Damage));
    }
    if (!Done) {
        qFatal("could not damage %s (%s)", qPrintable(Path), qPrintable(Damage));
    }
}

inline void DamagePicture(const TPictureFolder& Pictures, const QString& Name,
                          const QString& Damage) {
    DamagePicture(Pictures.Path("."), Name, Damage);
}

struct TSeenBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Buttons = 0;
    Qt::TextFormat Format = Qt::AutoText;
};

// Closes every message box that comes up, with its OK button (or another button chosen
// by the test), and records what it showed.
class TBoxCloser : public QObject {
public:
    explicit TBoxCloser(QMessageBox::StandardButton Answer = QMessageBox::Ok) : Answer(Answer) {
        connect(&Timer, &QTimer::timeout, this, [this] { Poll(); });
        Timer.start(5);
    }

    QList<TSeenBox> Seen;

private:
    void Poll() {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (Box == nullptr || !Box->isVisible()) {
            return;
        }
        Seen.append({Box->windowTitle(), Box->text(), Box->icon(), int(Box->buttons().size()),
                     Box->textFormat()});
        QAbstractButton* Button = Box->button(Answer);
        if (Button == nullptr) {
            Button = Box->button(QMessageBox::Ok);
        }
        Button->click();
    }

    QTimer Timer;
    QMessageBox::StandardButton Answer;
};

// A fresh main window of its own, in the game's style; made while no other lives, it is the
// program's main window.
inline std::unique_ptr<TfPoker> NewWindow() {
    if (dynamic_cast<TAppStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new TAppStyle);
    }
    auto Window = std::make_unique<TfPoker>();
    if (fPoker != Window.get()) {
        qFatal("another main window is still alive");
    }
    return Window;
}

// A shown, active main window of its own, working in a folder with pictures.
struct TTableSession {
    std::unique_ptr<TPictureFolder> Pictures;
    std::unique_ptr<TfPoker> Window;

    bool Open() {
        Pictures = std::make_unique<TPictureFolder>();
        Window = NewWindow();
        Window->show();
        return WaitActive(Window.get());
    }
    void Close() {
        Window.reset();
        Pictures.reset();
    }
};

// A hand's cards in the short notation, slot by slot.
inline QString HandText(const TfPoker& W, size_t h) {
    QStringList Words;
    for (const THandCard& Slot : W.Hands[h]) {
        Words << QString::fromStdString(CardText(Slot.Card()));
    }
    return Words.join(' ');
}

// A click on the action button.
inline void Click(TfPoker& W) {
    QTest::mouseClick(W.btAction, Qt::LeftButton);
}

// A click in the middle of card c of hand h, where no bar lies.
inline void Mark(TfPoker& W, int h, int c) {
    QTest::mouseClick(W.imCards[size_t(h)][size_t(c)], Qt::LeftButton, {}, QPoint(35, 48));
}

inline void SetHands(TfPoker& W, int N) {
    W.findChild<QAction*>(QString("mOptionsHands%1").arg(N))->trigger();
    if (W.NumHands != N) {
        qFatal("the Hands menu did not set %d hands", N);
    }
}

// Puts these cards on top of the deck, in drawing order; the rest of the pack follows.
inline void StackDeck(TfPoker& Window, const std::vector<TCard>& Top) {
    TCardDeck Deck;
    BuildDeck(Deck, Window.DeckSize);
    for (size_t i = 0; i < Top.size(); ++i) {
        const auto Found = std::find(Deck.begin() + long(i), Deck.end(), Top[i]);
        if (Found == Deck.end()) {
            qFatal("a stacked card is not in the rest of the pack");
        }
        std::iter_swap(Deck.begin() + long(i), Found);
    }
    Window.Deck = Deck;
    Window.DeckPos = -1;
}
