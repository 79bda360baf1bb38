#pragma once

#include "pictures/filepath.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

namespace Png {

// Where the bytes come from. Take fills Length bytes at Data, Skip passes over Length
// bytes; each returns false at the end of the data, or with Errno or TooLarge set when the
// bytes cannot be had.
class TSource {
public:
    virtual ~TSource() = default;
    virtual bool Take(unsigned char* Data, size_t Length) = 0;
    virtual bool Skip(qint64 Length) = 0;
    bool Failed() const { return Errno != 0 || TooLarge; }

    int Errno = 0;
    bool TooLarge = false;
};

// Bytes held in memory, which must outlive the source.
std::unique_ptr<TSource> MemorySource(const QByteArray& Bytes);

// Opens File to read it. Anything but a regular file (a FIFO, a device, a folder) and any
// file of the kernel's own file systems (procfs, sysfs) is refused before any read, so no
// read can block, and so is a file larger than the limit. Null when refused, with Error
// saying why, naming File by its Name.
std::unique_ptr<TSource> OpenFile(const TFilePath& File, QString& Error);

} // namespace Png
