#pragma once

#include "poker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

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

inline int CardNumber(int Suit, int Value) {
    return 100 + 13 * Suit + (Value == 14 ? 1 : Value);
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

// A fresh main window of its own, registered as the program's main window.
inline std::unique_ptr<TfPoker> NewWindow() {
    fPoker = nullptr;
    auto Window = std::make_unique<TfPoker>();
    fPoker = Window.get();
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
        return QTest::qWaitForWindowActive(Window.get());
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
