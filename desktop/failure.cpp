#include "desktop/failure.h"

#include "text/escaped.h"

#include <QCoreApplication>
#include <QMessageBox>

void ReportFailure(QWidget* Parent, const QString& Text) {
    // Plain text: a name that looks like markup is shown as it is spelt.
    QMessageBox Box(QMessageBox::Critical, GameTitle,
                    Escaped(Text) + "\n\nPress OK to go on, or Abort to end the program.",
                    QMessageBox::Ok | QMessageBox::Abort, Parent);
    Box.setTextFormat(Qt::PlainText);
    Box.setDefaultButton(QMessageBox::Ok);
    Box.setEscapeButton(QMessageBox::Ok);
    if (Box.exec() == QMessageBox::Abort) {
        // exit() ends the loops that run now; before the event loop has started it does
        // nothing, and the queued call ends the program as soon as the loop starts.
        QCoreApplication::exit(1);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}
