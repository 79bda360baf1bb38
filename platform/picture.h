#pragma once

#include "platform/filepath.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

struct TPicture {
    QSize Size;     // as the file declares it, in pixels
    QPixmap Corner; // its top-left part, no larger than asked for
};

// Reads a PNG picture from File. Anything but a regular file (a FIFO, a device, a folder)
// is refused before any read, so no call can block, and no file is read beyond the size
// limit, whatever its size claims; only as much of the file is read as the rows kept need.
// Only the top-left Shown x Scale pixels are decoded and kept, so the work and the memory
// do not grow with the picture; a picture whose declared size is beyond the limits is
// refused. On failure Error gets the reason, naming File by its Name. Corner comes with its
// device pixel ratio set: Scale, 2 for a twin drawn at twice the size.
// The result, a failure too, is remembered by the file's identity (device, inode, size,
// modification and change times), so an unchanged file is not read again, and a file that
// changes is read again at its next show. A file with no identity to trust, one that says it
// is empty (as procfs files do) or one changed too lately for its times to tell a later
// change apart, is read at every show.
std::optional<TPicture> ReadPicture(const TFilePath& File, QSize Shown, int Scale, QString& Error);

// The top-left part of a decoded picture, as ReadPicture decodes it.
struct TDecoded {
    QSize Size;    // as the data declares it
    QImage Corner; // at most Kept, in 8-bit RGBA
};

// Decodes PNG data held in memory as ReadPicture decodes a file: the fuzz target's way in.
std::optional<TDecoded> Decode(const QByteArray& Bytes, QSize Kept, const QString& Name,
                               QString& Error);
