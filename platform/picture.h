#pragma once

#include "filepath.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

struct TPicture {
    QSize Size;     // as the file declares it, in pixels
    QPixmap Corner; // its top-left part, no larger than asked for
};

// Reads a PNG picture afresh from File every time, so a file that changes or turns
// unreadable is noticed; the bytes are decoded again only when they differ from those
// last decoded for that path. Anything but a regular file (a FIFO, a device, a folder)
// is refused before any read, so no call can block, and no file is read much beyond the
// size limit, whatever its size claims. Only the top-left Shown x Scale pixels are decoded
// and kept, so the work and the memory do not grow with the picture; a picture whose
// declared size is beyond the limits is refused. On failure Error gets the reason, naming
// File by its Name. Corner comes with its device pixel ratio set: Scale, 2 for a twin drawn
// at twice the size.
std::optional<TPicture> ReadPicture(const TFilePath& File, QSize Shown, int Scale, QString& Error);
