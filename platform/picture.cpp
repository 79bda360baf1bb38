#include "platform/picture.h"

#include <QCache>

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Far above any card picture; a bigger file is refused rather than read.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
// Every read asks for a whole chunk: some procfs files refuse a read of a single byte, so
// the read that finds a file too large may take up to a chunk beyond the limit.
constexpr qsizetype ReadChunk = 64 * 1024;
// Only the rows a slot shows are decoded, so a plain picture costs about its width: 8192
// columns of 192 rows take some 20 ms. 8192 x 8192 is also the largest square picture that
// Qt itself decodes in 32 bits (its 256 MiB allocation limit).
constexpr png_uint_32 MaxSide = 8192;
// An interlaced picture spreads its top rows over seven passes through the whole picture,
// so it is decoded whole, every row of it seven times over; this many pixels take about as
// long as the widest plain one, and MaxSide bounds the rows.
constexpr uint64_t MaxInterlacedPixels = 1024 * 1024;
// libpng keeps no chunk the game uses beyond a fixed size; should it buffer one anyway,
// this bounds what it takes.
constexpr png_alloc_size_t MaxChunkBytes = 1024 * 1024;
// A picture has a few chunks, a large one some thousands; each costs libpng a little, so a
// file of a million tiny ones is refused.
constexpr int MaxChunks = 65536;
// A whole deck and its twins, 53 x (71 x 96 + 142 x 192) x 4 bytes, is 7.2 MB.
constexpr qsizetype CacheBytes = 16 * 1024 * 1024;
// A file's times tell a later change apart only once the clock has moved past their tick;
// two seconds cover the coarsest file systems (FAT keeps even seconds).
constexpr time_t SettleSeconds = 2;

QString SystemReason(int Error) {
    return QString::fromLocal8Bit(std::strerror(Error));
}

QString OpenFailure(const QString& Name, const QString& Reason) {
    return QString("Unable to open file \"%1\": %2").arg(Name, Reason);
}

QString LoadFailure(const QString& Name, const QString& Reason) {
    return QString("Unable to load picture \"%1\": %2").arg(Name, Reason);
}

QString TooLarge(const QString& Name) {
    return LoadFailure(Name,
                       QString("The file is too large (more than %1 bytes)").arg(MaxFileBytes));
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

// Where the bytes come from. Take fills Length bytes at Data, Skip passes over Length
// bytes; each returns false at the end of the data, or with Failure set when the bytes
// cannot be had.
class TSource {
public:
    virtual ~TSource() = default;
    virtual bool Take(png_bytep Data, size_t Length) = 0;
    virtual bool Skip(qint64 Length) = 0;

    QString Failure;
};

class TMemorySource final : public TSource {
public:
    explicit TMemorySource(const QByteArray& Bytes) : Bytes(Bytes) {}

    bool Take(png_bytep Data, size_t Length) override {
        if (Length > size_t(Bytes.size() - Read)) {
            return false;
        }
        std::memcpy(Data, Bytes.constData() + Read, Length);
        Read += qsizetype(Length);
        return true;
    }
    bool Skip(qint64 Length) override {
        if (Length > Bytes.size() - Read) {
            return false;
        }
        Read += Length;
        return true;
    }

private:
    const QByteArray& Bytes;
    qsizetype Read = 0;
};

// Reads a file as it is asked for, a chunk at a time, so a picture costs the parts up to
// the rows it keeps, however long the file. What is skipped is sought past, within the size
// the file claims; what is read is not bounded by that size, since a procfs file says 0 and
// may read without end, but by the limit.
class TFileSource final : public TSource {
public:
    TFileSource(int Fd, qint64 Size, const QString& Name)
        : Fd(Fd), Size(Size), Name(Name), Buffer(size_t(ReadChunk)) {}

    bool Take(png_bytep Data, size_t Length) override {
        while (Length > 0) {
            if (Next == Have && !Fill()) {
                return false;
            }
            const size_t Part = std::min(Length, Have - Next);
            std::memcpy(Data, Buffer.data() + Next, Part);
            Data += Part;
            Length -= Part;
            Next += Part;
        }
        return true;
    }
    bool Skip(qint64 Length) override {
        const qint64 At = Total - qint64(Have - Next);
        if (Length > Size - At) {
            return false;
        }
        if (Length <= qint64(Have - Next)) {
            Next += size_t(Length);
            return true;
        }
        if (::lseek(Fd, At + Length, SEEK_SET) < 0) {
            Failure = OpenFailure(Name, SystemReason(errno));
            return false;
        }
        Next = Have = 0;
        Total = At + Length;
        return true;
    }

private:
    bool Fill() {
        if (Total > MaxFileBytes) {
            Failure = TooLarge(Name);
            return false;
        }
        for (;;) {
            const ssize_t Got = ::read(Fd, Buffer.data(), Buffer.size());
            if (Got < 0 && errno == EINTR) {
                continue;
            }
            if (Got < 0) {
                Failure = OpenFailure(Name, SystemReason(errno));
                return false;
            }
            Next = 0;
            Have = size_t(Got);
            Total += Got;
            return Got > 0;
        }
    }

    int Fd;
    qint64 Size;
    const QString& Name;
    std::vector<char> Buffer;
    size_t Next = 0;
    size_t Have = 0;
    qint64 Total = 0;
};

// What libpng reads: the signature and the chunks that make the picture, IHDR, PLTE, tRNS,
// IDAT and IEND. Every other ancillary chunk (text, profiles, anything private) is passed
// over unread, so it costs a seek whatever it declares or holds. Anything else, a critical
// chunk libpng does not know or a malformed type, goes to libpng to refuse.
class TChunkFilter {
public:
    explicit TChunkFilter(TSource& From) : From(From) {}

    bool Take(png_bytep Data, size_t Length) {
        while (Length > 0) {
            if (Pending < Header.size()) {
                const size_t Part = std::min(Length, Header.size() - Pending);
                std::memcpy(Data, Header.data() + Pending, Part);
                Pending += Part;
                Data += Part;
                Length -= Part;
                continue;
            }
            if (Left == 0) {
                if (!NextChunk()) {
                    return false;
                }
                continue;
            }
            const size_t Part = size_t(std::min(qint64(Length), Left));
            if (!From.Take(Data, Part)) {
                return false;
            }
            Data += Part;
            Length -= Part;
            Left -= qint64(Part);
        }
        return true;
    }

private:
    static bool Skipped(const png_byte* Type) {
        const auto Letter = [](png_byte Byte) {
            return (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z');
        };
        return std::all_of(Type, Type + 4, Letter) && (Type[0] & 0x20) != 0 &&
               std::memcmp(Type, "tRNS", 4) != 0;
    }

    // Reads chunk headers, seeking past the chunks skipped, up to one to pass on: its header
    // is then pending, and its data and CRC left to pass.
    bool NextChunk() {
        for (;;) {
            if (++Chunks > MaxChunks || !From.Take(Header.data(), Header.size())) {
                return false;
            }
            const qint64 Length = png_get_uint_32(Header.data());
            if (!Skipped(Header.data() + 4)) {
                Pending = 0;
                Left = Length + 4;
                return true;
            }
            if (!From.Skip(Length + 4)) {
                return false;
            }
        }
    }

    TSource& From;
    std::array<png_byte, 8> Header{};
    size_t Pending = Header.size(); // of Header, handed over
    qint64 Left = 8;                // of the signature, then of the chunk, still to pass
    int Chunks = 0;
};

// libpng reports a failure by a long jump back to the setjmp of the function that called
// it, so the functions that call libpng hold nothing with a destructor after their setjmp.
void ReadPngBytes(png_structp Png, png_bytep Data, size_t Length) {
    if (!static_cast<TChunkFilter*>(png_get_io_ptr(Png))->Take(Data, Length)) {
        png_error(Png, "the data ends early");
    }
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
bool ReadHeader(const TPngReader& Reader, TChunkFilter& Source, THeader& Header) {
    if (setjmp(png_jmpbuf(Reader.Png))) {
        return false;
    }
    png_set_read_fn(Reader.Png, &Source, ReadPngBytes);
    // The size limits are checked by the caller, with a message that says so.
    png_set_user_limits(Reader.Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Nor does libpng itself keep or inflate any chunk but those that make the picture, nor
    // buffer a large one.
    png_set_keep_unknown_chunks(Reader.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(Reader.Png, 1); // 1: none kept
    png_set_chunk_malloc_max(Reader.Png, MaxChunkBytes);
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

// Throws std::bad_alloc when memory runs out.
std::optional<TDecoded> DecodeFrom(TSource& Source, QSize Kept, const QString& Name,
                                   QString& Error) {
    const auto Failed = [&] {
        Error = Source.Failure.isEmpty() ? LoadFailure(Name, "Unable to read image data")
                                         : Source.Failure;
        return std::nullopt;
    };
    const TPngReader Reader;
    if (Reader.Info == nullptr) {
        throw std::bad_alloc();
    }
    TChunkFilter Chunks(Source);
    THeader Header;
    if (!ReadHeader(Reader, Chunks, Header)) {
        return Failed();
    }
    const bool Huge =
        Header.Width > MaxSide || Header.Height > MaxSide ||
        (Header.Interlaced && uint64_t(Header.Width) * Header.Height > MaxInterlacedPixels);
    if (Huge) {
        Error = LoadFailure(Name, QString("The picture is too large to decode (%1 x %2 pixels%3)")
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
        return Failed();
    }
    QImage Corner(Width, Height, QImage::Format_RGBA8888);
    if (Corner.isNull()) {
        throw std::bad_alloc();
    }
    for (int y = 0; y < Height; ++y) {
        std::memcpy(Corner.scanLine(y), Rows.data() + size_t(y) * RowBytes, size_t(Width) * 4);
    }
    return TDecoded{QSize(int(Header.Width), int(Header.Height)), Corner};
}

// What tells one version of a file from another: any write or replacement changes one of
// these.
struct TIdentity {
    dev_t Device;
    ino_t Inode;
    off_t Size;
    timespec Modified;
    timespec Changed;

    bool operator==(const TIdentity& Other) const {
        const auto Same = [](const timespec& A, const timespec& B) {
            return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
        };
        return Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
               Same(Modified, Other.Modified) && Same(Changed, Other.Changed);
    }
};

// The identity of a regular file that keeps one: not a procfs or sysfs file, nor any that
// says it is empty, as pseudo files do; and only once its times have settled, so a change
// right after this read cannot leave them as they are. Now is taken before Info.
std::optional<TIdentity> TrustedIdentity(int Fd, const struct stat& Info, time_t Now) {
    if (Info.st_size == 0 || Info.st_mtim.tv_sec + SettleSeconds > Now ||
        Info.st_ctim.tv_sec + SettleSeconds > Now) {
        return std::nullopt;
    }
    struct statfs System{};
    if (::fstatfs(Fd, &System) != 0 || System.f_type == PROC_SUPER_MAGIC ||
        System.f_type == SYSFS_MAGIC) {
        return std::nullopt;
    }
    return TIdentity{Info.st_dev, Info.st_ino, Info.st_size, Info.st_mtim, Info.st_ctim};
}

// What the last read of a path gave, a failure too, and the file it was read from.
struct TKnown {
    TIdentity Identity;
    QSize Kept;
    int Scale;
    std::optional<TPicture> Picture;
    QString Error;
};

QCache<QByteArray, TKnown>& Known() {
    static QCache<QByteArray, TKnown> Cache(CacheBytes);
    return Cache;
}

// The last read of File, when the file at that path is still the one it was read from.
// One stat() instead of the four calls of opening it: the checks of a trusted identity hold
// as long as the identity does.
const TKnown* Unchanged(const TFilePath& File, QSize Kept, int Scale) {
    const TKnown* Last = Known().object(File.Bytes);
    struct stat Info{};
    if (Last == nullptr || Last->Kept != Kept || Last->Scale != Scale ||
        ::stat(File.Bytes.constData(), &Info) != 0 || !S_ISREG(Info.st_mode)) {
        return nullptr;
    }
    const TIdentity Now{Info.st_dev, Info.st_ino, Info.st_size, Info.st_mtim, Info.st_ctim};
    return Last->Identity == Now ? Last : nullptr;
}

// O_NONBLOCK keeps open() of a FIFO from waiting for a writer; fstat then tells what was
// opened, so the check and the read concern the same file.
std::optional<TPicture> ReadFile(const TFilePath& File, QSize Kept, int Scale, QString& Error) {
    if (const TKnown* Last = Unchanged(File, Kept, Scale)) {
        if (!Last->Picture) {
            Error = Last->Error;
        }
        return Last->Picture;
    }
    const TFileDescriptor Fd(::open(File.Bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (Fd.Get() < 0) {
        Error = OpenFailure(File.Name, SystemReason(errno));
        return std::nullopt;
    }
    const time_t Now = std::time(nullptr);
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
    if (Info.st_size > MaxFileBytes) {
        Error = TooLarge(File.Name);
        return std::nullopt;
    }
    auto& Cache = Known();
    const std::optional<TIdentity> Identity = TrustedIdentity(Fd.Get(), Info, Now);
    Cache.remove(File.Bytes);
    TFileSource Source(Fd.Get(), Info.st_size, File.Name);
    const std::optional<TDecoded> Decoded = DecodeFrom(Source, Kept, File.Name, Error);
    std::optional<TPicture> Picture;
    if (Decoded) {
        Picture = TPicture{Decoded->Size, QPixmap::fromImage(Decoded->Corner)};
        if (Picture->Corner.isNull()) {
            throw std::bad_alloc();
        }
        Picture->Corner.setDevicePixelRatio(Scale);
    }
    // A failure to read the file may pass; one of its data stays until the file changes.
    if (Identity && Source.Failure.isEmpty()) {
        const QSize Size = Decoded ? Decoded->Corner.size() : QSize(1, 1);
        Cache.insert(File.Bytes,
                     new TKnown{*Identity, Kept, Scale, Picture, Picture ? QString() : Error},
                     qsizetype(Size.width()) * Size.height() * 4);
    }
    return Picture;
}

} // namespace

std::optional<TPicture> ReadPicture(const TFilePath& File, QSize Shown, int Scale, QString& Error) {
    try {
        return ReadFile(File, Shown * Scale, Scale, Error);
    } catch (const std::bad_alloc&) {
        Error = LoadFailure(File.Name, "Out of memory");
        return std::nullopt;
    }
}

std::optional<TDecoded> Decode(const QByteArray& Bytes, QSize Kept, const QString& Name,
                               QString& Error) {
    try {
        TMemorySource Source(Bytes);
        return DecodeFrom(Source, Kept, Name, Error);
    } catch (const std::bad_alloc&) {
        Error = LoadFailure(Name, "Out of memory");
        return std::nullopt;
    }
}
