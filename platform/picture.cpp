#include "picture.h"

#include <QCache>
#include <QCryptographicHash>
#include <QImage>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any card picture; a bigger file is refused rather than read into memory.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
// Every read asks for a whole chunk: some procfs files refuse a read of a single byte, so
// the read that finds a file too large may take up to a chunk beyond the limit.
constexpr qsizetype ReadChunk = 64 * 1024;
// Only the rows a slot shows are decoded, so a plain picture costs about its width: 8192
// columns of 192 rows take some 20 ms. 8192 x 8192 is also the largest square picture that
// Qt itself decodes in 32 bits (its 256 MiB allocation limit).
constexpr png_uint_32 MaxSide = 8192;
// An interlaced picture spreads its top rows over seven passes through the whole picture,
// so it is decoded whole; this many pixels take about as long as the widest plain one.
constexpr uint64_t MaxInterlacedPixels = 1024 * 1024;
// A whole deck and its twins, 53 x (71 x 96 + 142 x 192) x 4 bytes, is 7.2 MB.
constexpr qsizetype CacheBytes = 16 * 1024 * 1024;

struct TDecoded {
    QByteArray Digest;
    QSize Kept;
    TPicture Picture;
};

QCache<QByteArray, TDecoded>& Decoded() {
    static QCache<QByteArray, TDecoded> Cache(CacheBytes);
    return Cache;
}

QString SystemReason(int Error) {
    return QString::fromLocal8Bit(std::strerror(Error));
}

QString OpenFailure(const QString& Name, const QString& Reason) {
    return QString("Unable to open file \"%1\": %2").arg(Name, Reason);
}

QString LoadFailure(const QString& Name, const QString& Reason) {
    return QString("Unable to load picture \"%1\": %2").arg(Name, Reason);
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(int Fd) : Fd(Fd) {}
    ~TFileDescriptor() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

// O_NONBLOCK keeps open() of a FIFO from waiting for a writer; fstat then tells what was
// opened, so the check and the read concern the same file. The size fstat gives is not
// trusted beyond refusing a file that says it is too large: a procfs file says 0 and may
// read without end.
std::optional<QByteArray> ReadRegularFile(const TFilePath& File, QString& Error) {
    const TFileDescriptor Fd(::open(File.Bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (Fd.Get() < 0) {
        Error = OpenFailure(File.Name, SystemReason(errno));
        return std::nullopt;
    }
    struct stat Info{};
    if (::fstat(Fd.Get(), &Info) != 0) {
        Error = OpenFailure(File.Name, SystemReason(errno));
        return std::nullopt;
    }
    if (S_ISDIR(Info.st_mode)) {
        Error = OpenFailure(File.Name, SystemReason(EISDIR));
        return std::nullopt;
    }
    if (!S_ISREG(Info.st_mode)) {
        Error = OpenFailure(File.Name, "Not a regular file");
        return std::nullopt;
    }
    const QString TooLarge =
        QString("The file is too large (more than %1 bytes)").arg(MaxFileBytes);
    if (Info.st_size > MaxFileBytes) {
        Error = LoadFailure(File.Name, TooLarge);
        return std::nullopt;
    }
    QByteArray Bytes;
    qsizetype Have = 0;
    while (Have <= MaxFileBytes) {
        Bytes.resize(Have + ReadChunk);
        const ssize_t Got = ::read(Fd.Get(), Bytes.data() + Have, size_t(ReadChunk));
        if (Got < 0 && errno == EINTR) {
            continue;
        }
        if (Got < 0) {
            Error = OpenFailure(File.Name, SystemReason(errno));
            return std::nullopt;
        }
        if (Got == 0) {
            Bytes.truncate(Have);
            return Bytes;
        }
        Have += Got;
    }
    Error = LoadFailure(File.Name, TooLarge);
    return std::nullopt;
}

// libpng reports a failure by a long jump back to the setjmp of the function that called
// it, so the functions that call libpng hold nothing with a destructor after their setjmp.
struct TPngSource {
    const QByteArray* Bytes;
    size_t Read;
};

void ReadPngBytes(png_structp Png, png_bytep Data, size_t Length) {
    auto* Source = static_cast<TPngSource*>(png_get_io_ptr(Png));
    if (Length > size_t(Source->Bytes->size()) - Source->Read) {
        png_error(Png, "the file ends early");
    }
    std::memcpy(Data, Source->Bytes->constData() + Source->Read, Length);
    Source->Read += Length;
}

[[noreturn]] void PngFailed(png_structp Png, png_const_charp) {
    png_longjmp(Png, 1);
}

void PngWarned(png_structp, png_const_charp) {}

class TPngReader {
public:
    TPngReader()
        : Png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned)) {
        if (Png != nullptr) {
            Info = png_create_info_struct(Png);
        }
    }
    ~TPngReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
    TPngReader(const TPngReader&) = delete;
    TPngReader& operator=(const TPngReader&) = delete;

    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

struct THeader {
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    bool Interlaced = false;
};

// Reads up to the picture data: the declared size, before any row is allocated.
bool ReadHeader(const TPngReader& Reader, TPngSource& Source, THeader& Header) {
    if (setjmp(png_jmpbuf(Reader.Png))) {
        return false;
    }
    png_set_read_fn(Reader.Png, &Source, ReadPngBytes);
    // The size limits are checked by the caller, with a message that says so.
    png_set_user_limits(Reader.Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(Reader.Png, Reader.Info);
    Header.Width = png_get_image_width(Reader.Png, Reader.Info);
    Header.Height = png_get_image_height(Reader.Png, Reader.Info);
    Header.Interlaced = png_get_interlace_type(Reader.Png, Reader.Info) != PNG_INTERLACE_NONE;
    return true;
}

// Decodes rows 0 to Kept - 1 into Rows as 8-bit RGBA, Width x 4 bytes each; an interlaced
// picture through all its passes, its other rows going to Scratch.
bool ReadRows(const TPngReader& Reader, const THeader& Header, png_bytep Rows, png_uint_32 Kept,
              png_bytep Scratch) {
    if (setjmp(png_jmpbuf(Reader.Png))) {
        return false;
    }
    png_set_expand(Reader.Png);
    png_set_scale_16(Reader.Png);
    png_set_gray_to_rgb(Reader.Png);
    png_set_add_alpha(Reader.Png, 0xff, PNG_FILLER_AFTER);
    const int Passes = png_set_interlace_handling(Reader.Png);
    png_read_update_info(Reader.Png, Reader.Info);
    const size_t RowBytes = size_t(Header.Width) * 4;
    if (png_get_rowbytes(Reader.Png, Reader.Info) != RowBytes) {
        png_error(Reader.Png, "not 8-bit RGBA");
    }
    const png_uint_32 Through = Header.Interlaced ? Header.Height : Kept;
    for (int p = 0; p < Passes; ++p) {
        for (png_uint_32 y = 0; y < Through; ++y) {
            png_read_row(Reader.Png, y < Kept ? Rows + y * RowBytes : Scratch, nullptr);
        }
    }
    return true;
}

std::optional<TPicture> Decode(const TFilePath& File, const QByteArray& Bytes, QSize Kept,
                               int Scale, QString& Error) {
    const QString BadData = LoadFailure(File.Name, "Unable to read image data");
    const TPngReader Reader;
    if (Reader.Info == nullptr) {
        throw std::bad_alloc();
    }
    TPngSource Source{&Bytes, 0};
    THeader Header;
    if (!ReadHeader(Reader, Source, Header)) {
        Error = BadData;
        return std::nullopt;
    }
    const bool Huge = Header.Interlaced
                          ? uint64_t(Header.Width) * Header.Height > MaxInterlacedPixels
                          : Header.Width > MaxSide || Header.Height > MaxSide;
    if (Huge) {
        Error =
            LoadFailure(File.Name, QString("The picture is too large to decode (%1 x %2 pixels%3)")
                                       .arg(Header.Width)
                                       .arg(Header.Height)
                                       .arg(Header.Interlaced ? ", interlaced" : ""));
        return std::nullopt;
    }
    const int Width = std::min(int(Header.Width), Kept.width());
    const int Height = std::min(int(Header.Height), Kept.height());
    const size_t RowBytes = size_t(Header.Width) * 4;
    std::vector<png_byte> Rows(RowBytes * size_t(Height));
    std::vector<png_byte> Scratch(Header.Interlaced ? RowBytes : 0);
    if (!ReadRows(Reader, Header, Rows.data(), png_uint_32(Height), Scratch.data())) {
        Error = BadData;
        return std::nullopt;
    }
    QImage Corner(Width, Height, QImage::Format_RGBA8888);
    if (Corner.isNull()) {
        throw std::bad_alloc();
    }
    for (int y = 0; y < Height; ++y) {
        std::memcpy(Corner.scanLine(y), Rows.data() + size_t(y) * RowBytes, size_t(Width) * 4);
    }
    TPicture Picture{QSize(int(Header.Width), int(Header.Height)), QPixmap::fromImage(Corner)};
    if (Picture.Corner.isNull()) {
        throw std::bad_alloc();
    }
    Picture.Corner.setDevicePixelRatio(Scale);
    return Picture;
}

} // namespace

std::optional<TPicture> ReadPicture(const TFilePath& File, QSize Shown, int Scale, QString& Error) {
    try {
        const std::optional<QByteArray> Bytes = ReadRegularFile(File, Error);
        if (!Bytes) {
            return std::nullopt;
        }
        const QByteArray Digest = QCryptographicHash::hash(*Bytes, QCryptographicHash::Blake2b_256);
        const QSize Kept = Shown * Scale;
        auto& Cache = Decoded();
        if (const TDecoded* Known = Cache.object(File.Bytes);
            Known != nullptr && Known->Digest == Digest && Known->Kept == Kept &&
            Known->Picture.Corner.devicePixelRatio() == Scale) {
            return Known->Picture;
        }
        Cache.remove(File.Bytes);
        std::optional<TPicture> Picture = Decode(File, *Bytes, Kept, Scale, Error);
        if (Picture) {
            const QSize Size = Picture->Corner.size();
            Cache.insert(File.Bytes, new TDecoded{Digest, Kept, *Picture},
                         qsizetype(Size.width()) * Size.height() * 4);
        }
        return Picture;
    } catch (const std::bad_alloc&) {
        Error = LoadFailure(File.Name, "Out of memory");
        return std::nullopt;
    }
}
