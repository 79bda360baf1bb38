#pragma once

#include "pictures/filepath.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

struct TPicture {
    QSize Size;     // as the file declares it, in pixels
    QPixmap Corner; // its top-left part, no larger than asked for
};

// Reads a PNG picture from File, afresh at every call. Anything but a regular file (a FIFO,
// a device, a folder) and any file of the kernel's own file systems (procfs, sysfs) is
// refused before any read, so no call can block; no file is read beyond the size limit, and
// only as much of it as the rows kept need. Only the top-left Shown x Scale pixels are
// decoded and kept, and the work is bounded by the picture's declared size, not by the
// file's: a picture whose rows are beyond the limits is refused, and so is data far larger
// than its rows need, or padded with empty blocks. Every picture decodes or is refused within
// about 2 ms. On failure Error gets the reason, in words a player can follow, naming File by
// its Name. Corner comes with its device pixel ratio set: Scale, 2 for a twin drawn at twice
// the size.
std::optional<TPicture> ReadPicture(const TFilePath& File, QSize Shown, int Scale, QString& Error);

// The top-left part of a decoded picture, as ReadPicture decodes it.
struct TDecoded {
    QSize Size;    // as the data declares it
    QImage Corner; // at most Kept, in 8-bit RGBA
};

// Decodes PNG data held in memory as ReadPicture decodes a file: the fuzz target's way in.
std::optional<TDecoded> Decode(const QByteArray& Bytes, QSize Kept, const QString& Name,
                               QString& Error);
