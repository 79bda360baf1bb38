#include "desktop/failure.h"

#include <QCoreApplication>
#include <QMessageBox>

QString Escaped(const QString& Text) {
    QString Shown;
    for (const QChar Char : Text) {
        const char16_t Code = Char.unicode();
        const QChar::Category Kind = Char.category();
        if (Kind != QChar::Other_Control && Kind != QChar::Separator_Line &&
            Kind != QChar::Separator_Paragraph) {
            Shown += Char;
        } else if (Code == '\t' || Code == '\n' || Code == '\r') {
            Shown += Code == '\t' ? "\\t" : Code == '\n' ? "\\n" : "\\r";
        } else if (Code < 0x100) {
            Shown += QString("\\x%1").arg(uint(Code), 2, 16, QChar('0'));
        } else {
            Shown += QString("\\u%1").arg(uint(Code), 4, 16, QChar('0'));
        }
    }
    return Shown;
}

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
