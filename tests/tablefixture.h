#pragma once

#include "fixture.h"
#include "poker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

// A working directory with a cmagedeck/ of plain pictures whose red channel is the card
// number, so a test can tell exactly which file a slot shows.
class TPictureFolder {
public:
    explicit TPictureFolder(bool WithPictures = true) : Old(QDir::currentPath()) {
        if (WithPictures) {
            QDir(Dir.path()).mkdir("cmagedeck");
            for (int Number = 101; Number <= 155; ++Number) {
                QImage Picture(71, 96, QImage::Format_RGB32);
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

inline quint32 Crc32(const QByteArray& Bytes) {
    quint32 Crc = 0xFFFFFFFFu;
    for (const char Byte : Bytes) {
        Crc ^= quint8(Byte);
        for (int k = 0; k < 8; ++k) {
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
        }
    }
    return ~Crc;
}

inline QByteArray PngChunk(const QByteArray& Type, const QByteArray& Data) {
    QByteArray Chunk;
    QDataStream Out(&Chunk, QIODevice::WriteOnly);
    Out << quint32(Data.size());
    Out.writeRawData(Type.constData(), int(Type.size()));
    Out.writeRawData(Data.constData(), int(Data.size()));
    Out << Crc32(Type + Data);
    return Chunk;
}

// The start of a PNG of 20000 x 20000 pixels: 1.6 GB decoded, beyond Qt's limit.
inline QByteArray HugePng() {
    QByteArray Header;
    QDataStream Out(&Header, QIODevice::WriteOnly);
    Out << quint32(20000) << quint32(20000) << quint8(8) << quint8(6) << quint8(0) << quint8(0)
        << quint8(0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", Header) +
           PngChunk("IDAT", qCompress(QByteArray(64, 0)).mid(4)) + PngChunk("IEND", {});
}

} // namespace Detail

// Spoils one picture the ways a folder on disk can be spoilt.
inline void DamagePicture(const TPictureFolder& Pictures, const QString& Name,
                          const QString& Damage) {
    const QString Path = Pictures.Path(Name);
    const QString Elsewhere = Pictures.Path("elsewhere.png");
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
        QImage Picture(71, 96, QImage::Format_RGB32);
        Picture.fill(Qt::darkRed);
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Done = Buffer.open(QIODevice::WriteOnly) && Picture.save(&Buffer, "PNG") &&
               Write(Bytes.left(Bytes.size() / 2));
    } else if (Damage == "directory") {
        Done = QDir().mkpath(Path);
    } else if (Damage == "FIFO") {
        Done = ::mkfifo(QFile::encodeName(Path).constData(), 0600) == 0;
    } else if (Damage == "dangling link") {
        Done = QFile::link(Pictures.Path("nowhere.png"), Path);
    } else if (Damage == "too large to decode") {
        Done = Write(Detail::HugePng());
    } else if (Damage == "link to a picture") {
        Done = QFile::link(Elsewhere, Path);
    } else {
        qFatal("unknown damage %s", qPrintable(Damage));
    }
    if (!Done) {
        qFatal("could not damage %s (%s)", qPrintable(Path), qPrintable(Damage));
    }
}

struct TSeenBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Buttons = 0;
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
        Seen.append({Box->windowTitle(), Box->text(), Box->icon(), int(Box->buttons().size())});
        QAbstractButton* Button = Box->button(Answer);
        if (Button == nullptr) {
            Button = Box->button(QMessageBox::Ok);
        }
        Button->click();
    }

    QTimer Timer;
    QMessageBox::StandardButton Answer;
};

// A fresh main window of its own; made while no other lives, it is the program's main window.
inline std::unique_ptr<TfPoker> NewWindow() {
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
