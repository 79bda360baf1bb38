#pragma once

#include <QPixmap>
#include <QString>

#include <optional>

// Reads a PNG picture afresh from Path every time, so a file that changes or turns
// unreadable is noticed; the bytes are decoded again only when they differ from those
// last decoded for that path. Anything but a regular file (a FIFO, a device, a folder)
// is refused before any read, so no call can block. On failure Error gets the reason.
// The picture comes with DevicePixelRatio set: 2 for one drawn at twice the size.
std::optional<QPixmap> ReadPicture(const QString& Path, QString& Error, qreal DevicePixelRatio = 1);
