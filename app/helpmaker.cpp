/*
 * Filters the whole application's events to build the help window once, on whichever trigger comes
 * first, then stops filtering.
 */
#include "app/helpmaker.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

THelpMaker::THelpMaker(const QWidget* MainWindow) : MainWindow(MainWindow) {
    qApp->installEventFilter(this);
}

THelpMaker::~THelpMaker() {
    // Cleared before Help, destroyed after this body, takes the window away.
    fHelp = nullptr;
}

bool THelpMaker::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::Paint && Watched == MainWindow) {
        // The paint waits in the output buffer until the window system is synced.
        QTimer::singleShot(0, this, [this] {
            QGuiApplication::sync();
            Make();
        });
        // Matches no later paint, so one call is queued.
        MainWindow = nullptr;
    } else if (Type == QEvent::ShortcutOverride || Type == QEvent::KeyPress ||
               Type == QEvent::MouseButtonPress) {
        Make();
    }
    return false;
}

void THelpMaker::Make() {
    // An early key or click leaves the queued call nothing to make.
    if (!Help) {
        qApp->removeEventFilter(this);
        Help = std::make_unique<TfHelp>();
        fHelp = Help.get();
    }
}
