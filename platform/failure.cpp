/*
 * Shows a failure in a modal box that offers to end the program.
 */
#include "failure.h"

#include <QCoreApplication>
#include <QMessageBox>

void ReportFailure(QWidget* Parent, const QString& Text) {
    QMessageBox Box(QMessageBox::Critical, "Vantrel",
                    Text + "\n\nPress OK to go on, or Abort to end the program.",
                    QMessageBox::Ok | QMessageBox::Abort, Parent);
    Box.setDefaultButton(QMessageBox::Ok);
    Box.setEscapeButton(QMessageBox::Ok);
    if (Box.exec() == QMessageBox::Abort) {
        // This only tells the event loop to stop with code 1; control still returns to the caller.
        QCoreApplication::exit(1);
    }
}
