#pragma once

#include <QByteArray>
#include <QString>

// A path as the file system holds it, any bytes but NUL, and as messages name it. A QString
// cannot carry every byte sequence back to the file system, so files are opened by Bytes.
struct TFilePath {
    QByteArray Bytes;
    QString Name;
};
