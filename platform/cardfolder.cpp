/*
 * Finds the card folder, preferring one in the working directory to the installed one.
 */
#include "cardfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CardFolder() {
    const QString Local = "cmagedeck";
    if (QFileInfo(Local).isDir()) {
        return Local;
    }
    const QString Installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/vantrel/cmagedeck");
    // With neither there, the relative name comes back, never an empty string.
    return QFileInfo(Installed).isDir() ? Installed : Local;
}
