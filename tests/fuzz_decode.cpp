// The picture decoder under a fuzzer: whatever the bytes, Decode gives the top-left part of
// the picture they declare, as large as asked for or the picture, or a failure that names
// the file; it neither crashes nor takes more than a card's time and memory.
// Built with libFuzzer by scripts/fuzz.sh. Built plainly, it runs the files and folders it
// is given, every seed and every input that ever failed, and checks the seeds besides:
// each is a picture that decodes, pixel for pixel as Qt's own reader decodes it; and with
// --made, the failed inputs too large to keep in the tree, made here.
#include "pictures/picture.h"
#include "tests/pngfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

namespace {

const QSize Kept(142, 192); // a twin's slot, the most that is ever kept
const QString Name = "fuzz.png";

[[noreturn]] void Broken(const char* What, const QString& Detail) {
    std::fprintf(stderr, "Decode broke its promise: %s (%s)\n", What, qPrintable(Detail));
    std::abort();
}

std::optional<TDecoded> Check(const QByteArray& Bytes) {
    QString Error;
    const std::optional<TDecoded> Picture = Decode(Bytes, Kept, Name, Error);
    if (!Picture) {
        if (!Error.startsWith("Unable to load picture \"fuzz.png\": ")) {
            Broken("a failure that does not say so", Error);
        }
        return Picture;
    }
    const QSize Size = Picture->Size;
    if (Size.isEmpty() || Size.width() > 8192 || Size.height() > 8192) {
        Broken("a size beyond the limits", QString("%1 x %2").arg(Size.width()).arg(Size.height()));
    }
    if (Picture->Corner.size() != Size.boundedTo(Kept) ||
        Picture->Corner.format() != QImage::Format_RGBA8888) {
        Broken("a corner of the wrong size or format",
               QString("%1 x %2").arg(Picture->Corner.width()).arg(Picture->Corner.height()));
    }
    return Picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    Check(QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    return 0;
}

#ifndef VANTREL_LIBFUZZER
namespace {

long PeakKiB() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

// A seed is a picture in a format the game may meet; Qt's reader is the reference.
void CheckSeed(const QString& Path, const QByteArray& Bytes,
               const std::optional<TDecoded>& Picture) {
    if (!Picture) {
        Broken("a seed that does not decode", Path);
    }
    const QImage Reference = QImage::fromData(Bytes, "PNG")
                                 .convertToFormat(QImage::Format_RGBA8888)
                                 .copy(QRect(QPoint(0, 0), Picture->Corner.size()));
    // Pixels only: Qt also takes a colour space from the file.
    const QImage& Corner = Picture->Corner;
    bool Same = Reference.size() == Corner.size();
    for (int y = 0; Same && y < Corner.height(); ++y) {
        Same = std::memcmp(Reference.constScanLine(y), Corner.constScanLine(y),
                           size_t(Corner.width()) * 4) == 0;
    }
    if (!Same) {
        Broken("a seed that decodes otherwise than Qt decodes it", Path);
    }
}

// Path itself, or the files in the folder Path.
QStringList FilesOf(const QString& Path) {
    if (!QFileInfo(Path).isDir()) {
        return {Path};
    }
    QStringList Files;
    const QDir Folder(Path);
    for (const QString& File : Folder.entryList(QDir::Files, QDir::Name)) {
        Files << Folder.filePath(File);
    }
    return Files;
}

// Valid pictures whose zlib streams begin with 16.2 MB of empty blocks, then their rows: each
// took 0.8 s (dynamic) or 13 ms (stored) to decode. Each must be refused, and say why.
int CheckMade() {
    const QString Padded = "Unable to load picture \"fuzz.png\": The picture data is padded with "
                           "empty blocks";
    for (const bool Stored : {false, true}) {
        const QByteArray Bytes = Detail::PaddedPicture(101, 71, 96, Stored,
                                                       Stored ? Detail::EmptyStoredBlockCount
                                                              : Detail::EmptyDynamicBlockCount);
        QString Error;
        if (Decode(Bytes, Kept, Name, Error) || Error != Padded) {
            Broken("16 MB of empty blocks not refused as such", Error);
        }
    }
    return 2;
}

} // namespace

// Usage: fuzz_decode [--seeds] [--made] PATH...; a folder stands for the files in it. After
// --seeds every input must also be a picture that decodes as Qt decodes it.
int main(int argc, char* argv[]) {
    const long Before = PeakKiB();
    int Inputs = 0;
    bool Seeds = false;
    bool Made = false;
    for (int i = 1; i < argc; ++i) {
        const QString Arg = QString::fromLocal8Bit(argv[i]);
        if (Arg == "--seeds") {
            Seeds = true;
            continue;
        }
        if (Arg == "--made") {
            Made = true;
            continue;
        }
        const QStringList Paths = FilesOf(Arg);
        for (const QString& Path : Paths) {
            QFile File(Path);
            if (!File.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(Path));
                return 2;
            }
            const QByteArray Bytes = File.readAll();
            const std::optional<TDecoded> Picture = Check(Bytes);
            if (Seeds) {
                CheckSeed(Path, Bytes, Picture);
            }
            ++Inputs;
        }
    }
    // Made after the peak is taken: 16 MB made take several times that.
    const long Grown = PeakKiB() - Before;
    if (Made) {
        Inputs += CheckMade();
    }
    if (Inputs == 0) {
        std::fprintf(stderr, "usage: fuzz_decode [--seeds] [--made] FILE|FOLDER...\n");
        return 2;
    }
    // No input may take more than a few MiB: a chunk that declared 2 GiB once took that.
    if (Grown > 64 * 1024) {
        std::fprintf(stderr, "the peak grew by %ld KiB\n", Grown);
        return 1;
    }
    std::printf("%d inputs decoded or refused as promised; the peak grew by %ld KiB\n", Inputs,
                Grown);
    return 0;
}
#endif
