#include "pictures/picture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Far above any card picture; a bigger file is refused rather than read.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
// The file is read this much at a time, so the chunks before the rows cost few reads.
constexpr qsizetype ReadChunk = 64 * 1024;
// Qt itself decodes no side beyond this in 32 bits (its 256 MiB allocation limit).
constexpr png_uint_32 MaxSide = 8192;
// What the rows decoded may hold, as the file stores them and in pixels, unless the corner
// kept holds more in 8-bit RGBA (the largest icon does). Rows unfiltered by Paeth cost libpng
// up to some 7 ns a byte, 2-bit pixels expanded some 3 ns each: neither limit takes 1 ms. A
// twin's rows hold 109 KB in 8-bit RGBA.
constexpr qint64 MaxDecodedBytes = 128 * 1024;
constexpr qint64 MaxDecodedPixels = 256 * 1024;
// libpng keeps no chunk the game uses beyond a fixed size; should it buffer one anyway,
// this bounds what it takes.
constexpr png_alloc_size_t MaxChunkBytes = 1024 * 1024;
// A picture has a few chunks, a large one some hundreds; each costs a little, so a file of
// thousands of tiny ones is refused.
constexpr int MaxChunks = 4096;
// libpng takes the compressed data this much at a time, so that is all it takes beyond what
// the rows kept need.
constexpr png_uint_32 DataPiece = 2048;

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

// Why the bytes of a picture were refused before libpng could refuse them. The refusals are
// made inside libpng's callbacks, which must not throw, so the words come afterwards.
enum class TRefusal {
    None,
    Empty,
    NotPng,
    EndsEarly,
    TooManyChunks,
    ChunkTooLong,
    FarLarger,
    Padded,
    TooManyBlocks,
    RowsMissing,
    Damaged,
    OutOfMemory,
};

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
// bytes; each returns false at the end of the data, or with Errno or TooLarge set when the
// bytes cannot be had.
class TSource {
public:
    virtual ~TSource() = default;
    virtual bool Take(png_bytep Data, size_t Length) = 0;
    virtual bool Skip(qint64 Length) = 0;
    bool Failed() const { return Errno != 0 || TooLarge; }

    int Errno = 0;
    bool TooLarge = false;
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
// the file claims; what is read is not bounded by that size, since a pseudo file may say 0
// and read without end, but by the limit.
class TFileSource final : public TSource {
public:
    TFileSource(int Fd, qint64 Size) : Fd(Fd), Size(Size), Buffer(new char[ReadChunk]) {}

    bool Take(png_bytep Data, size_t Length) override {
        while (Length > 0) {
            if (Next == Have && !Fill()) {
                return false;
            }
            const size_t Part = std::min(Length, Have - Next);
            std::memcpy(Data, Buffer.get() + Next, Part);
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
            Errno = errno;
            return false;
        }
        Next = Have = 0;
        Total = At + Length;
        return true;
    }

private:
    bool Fill() {
        if (Total > MaxFileBytes) {
            TooLarge = true;
            return false;
        }
        for (;;) {
            const ssize_t Got = ::read(Fd, Buffer.get(), size_t(ReadChunk));
            if (Got < 0 && errno == EINTR) {
                continue;
            }
            if (Got < 0) {
                Errno = errno;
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
    std::unique_ptr<char[]> Buffer;
    size_t Next = 0;
    size_t Have = 0;
    qint64 Total = 0;
};

// Inflates the compressed picture data alongside libpng, as it is handed over, so that what
// decoding costs is bounded by the rows the picture's size gives, whatever the data holds.
// The data may take no more than those rows stored uncompressed, with a margin for the
// blocks' headers and for libpng's reading ahead; nor hold more empty blocks than a writer
// flushing at every row makes, nor more blocks than one each 128 bytes: an empty block with
// a Huffman code of its own costs half a microsecond to set up, so 16 MB of them took 0.8 s.
// The first EarlyBytes are only kept, and inflated once more follow: that much costs libpng
// under 0.4 ms however it is cut into blocks, and most cards hold less.
class TDataMeter {
public:
    // Needed: the bytes of the rows decoded, their filter bytes included; Rows: how many.
    TDataMeter(qint64 Needed, qint64 Rows)
        : Needed(Needed), Limit(Needed + Needed / 16 + 2048 + DataPiece),
          MaxBlocks(256 + Needed / 128), MaxEmpty(16 + Rows) {
        // 0: the window size the data's header declares, as libpng takes it. The checksum
        // at the end is libpng's to check.
        if (inflateInit2(&Stream, 0) != Z_OK) {
            throw std::bad_alloc();
        }
        inflateValidate(&Stream, 0);
    }
    ~TDataMeter() { inflateEnd(&Stream); }
    TDataMeter(const TDataMeter&) = delete;
    TDataMeter& operator=(const TDataMeter&) = delete;

    // Takes the next Length bytes of the data; false, with Refusal set, once they show more
    // than the rows could need.
    bool Take(const png_byte* Data, size_t Length) {
        if (Fed + qint64(Length) > Limit) {
            Refusal = TRefusal::FarLarger;
            return false;
        }
        if (Fed + qint64(Length) <= qint64(Early.size())) {
            std::memcpy(Early.data() + Fed, Data, Length);
            Fed += qint64(Length);
            return true;
        }
        if (Fed <= qint64(Early.size()) && !Inflate(Early.data(), size_t(Fed))) {
            return false;
        }
        Fed += qint64(Length);
        return Inflate(Data, Length);
    }

    TRefusal Refusal = TRefusal::None;

private:
    static constexpr size_t EarlyBytes = 8 * 1024;

    bool Inflate(const png_byte* Data, size_t Length) {
        Stream.next_in = const_cast<png_bytep>(Data);
        Stream.avail_in = uInt(Length);
        while (!Done && Stream.avail_in > 0) {
            Stream.next_out = Scratch.data();
            Stream.avail_out = uInt(Scratch.size());
            // Z_BLOCK: back at the end of every block, to count it.
            const int Result = inflate(&Stream, Z_BLOCK);
            if (Result == Z_MEM_ERROR) {
                Refusal = TRefusal::OutOfMemory;
                return false;
            }
            if (Result != Z_OK && Result != Z_STREAM_END) {
                Refusal = TRefusal::Damaged;
                return false;
            }
            const qint64 Out = qint64(Stream.total_out);
            if (Out >= Needed) {
                Done = true;
            } else if (Result == Z_STREAM_END) {
                Refusal = TRefusal::RowsMissing;
                return false;
            } else if ((Stream.data_type & 128) != 0) {
                // At the start of a block: the first time, right after the zlib header.
                if (Boundaries++ > 0) {
                    Empty += Out == OutBefore;
                }
                OutBefore = Out;
                if (Empty > MaxEmpty) {
                    Refusal = TRefusal::Padded;
                    return false;
                }
                if (Boundaries - 1 > MaxBlocks) {
                    Refusal = TRefusal::TooManyBlocks;
                    return false;
                }
            }
        }
        return true;
    }

    z_stream Stream{};
    qint64 Needed;
    qint64 Limit;
    qint64 MaxBlocks;
    qint64 MaxEmpty;
    qint64 Fed = 0;
    std::array<png_byte, EarlyBytes> Early;
    qint64 OutBefore = 0; // at the start of the block inflating
    qint64 Boundaries = 0;
    qint64 Empty = 0;
    bool Done = false;
    std::array<Bytef, 16 * 1024> Scratch;
};

// What libpng reads: the signature and the chunks that make the picture, IHDR, PLTE, tRNS,
// IDAT and IEND. Every other ancillary chunk (text, profiles, anything private) is passed
// over unread, so it costs a seek whatever it declares or holds. Anything else, a critical
// chunk libpng does not know or a malformed type, goes to libpng to refuse. The picture data
// goes through the meter first, once there is one.
class TChunkFilter {
public:
    explicit TChunkFilter(TSource& From) : From(From) {}

    bool Take(png_bytep Data, size_t Length) {
        if (!Started && !Signature()) {
            return false;
        }
        Started = true;
        while (Length > 0) {
            if (Pending < Held.size()) {
                const size_t Part = std::min(Length, Held.size() - Pending);
                std::memcpy(Data, Held.data() + Pending, Part);
                Pending += Part;
                Data += Part;
                Length -= Part;
                continue;
            }
            if (DataLeft == 0 && CrcLeft == 0) {
                if (!NextChunk()) {
                    return false;
                }
                continue;
            }
            const bool InData = DataLeft > 0;
            qint64& Left = InData ? DataLeft : CrcLeft;
            const size_t Part = size_t(std::min(qint64(Length), Left));
            if (!Read(Data, Part)) {
                return false;
            }
            if (InData && IsData && !Metered(Data, Part)) {
                return false;
            }
            Data += Part;
            Length -= Part;
            Left -= qint64(Part);
        }
        return true;
    }

    void Watch(TDataMeter& DataMeter) { Meter = &DataMeter; }

    TRefusal Refusal = TRefusal::None;
    qint64 Declared = 0; // by the chunk too long

private:
    static bool Skipped(const png_byte* Type) {
        const auto Letter = [](png_byte Byte) {
            return (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z');
        };
        return std::all_of(Type, Type + 4, Letter) && (Type[0] & 0x20) != 0 &&
               std::memcmp(Type, "tRNS", 4) != 0;
    }

    bool Read(png_bytep Data, size_t Length) {
        if (From.Take(Data, Length)) {
            return true;
        }
        if (!From.Failed()) {
            Refusal = TRefusal::EndsEarly;
        }
        return false;
    }

    // Byte by byte, so that a file of other bytes is told apart from one cut short.
    bool Signature() {
        static constexpr std::array<png_byte, 8> Png = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1a, '\n'};
        for (size_t i = 0; i < Png.size(); ++i) {
            if (!Read(Held.data() + i, 1)) {
                if (i == 0 && Refusal == TRefusal::EndsEarly) {
                    Refusal = TRefusal::Empty;
                }
                return false;
            }
            if (Held[i] != Png[i]) {
                Refusal = TRefusal::NotPng;
                return false;
            }
        }
        Pending = 0;
        return true;
    }

    // Reads chunk headers, seeking past the chunks skipped, up to one to pass on: its header
    // is then pending, and its data and CRC left to pass.
    bool NextChunk() {
        for (;;) {
            if (++Chunks > MaxChunks) {
                Refusal = TRefusal::TooManyChunks;
                return false;
            }
            if (!Read(Held.data(), Held.size())) {
                return false;
            }
            const qint64 Length = png_get_uint_32(Held.data());
            if (Length > MaxFileBytes) {
                Refusal = TRefusal::ChunkTooLong;
                Declared = Length;
                return false;
            }
            if (!Skipped(Held.data() + 4)) {
                Pending = 0;
                DataLeft = Length;
                CrcLeft = 4;
                IsData = std::memcmp(Held.data() + 4, "IDAT", 4) == 0;
                return true;
            }
            if (!From.Skip(Length + 4)) {
                if (!From.Failed()) {
                    Refusal = TRefusal::EndsEarly;
                }
                return false;
            }
        }
    }

    bool Metered(const png_byte* Data, size_t Length) {
        // libpng asks for the data only after the header, which sets up the meter.
        if (Meter == nullptr) {
            Refusal = TRefusal::Damaged;
            return false;
        }
        if (!Meter->Take(Data, Length)) {
            Refusal = Meter->Refusal;
            return false;
        }
        return true;
    }

    TSource& From;
    TDataMeter* Meter = nullptr;
    bool Started = false;
    std::array<png_byte, 8> Held{}; // the signature, then each chunk's header
    size_t Pending = Held.size();   // of Held, handed over
    qint64 DataLeft = 0;            // of the chunk passing
    qint64 CrcLeft = 0;
    bool IsData = false; // the chunk passing is IDAT
    int Chunks = 0;
};

// What libpng said as it failed; it says it into a buffer of its own, never longer.
struct TPngMessage {
    std::array<char, 256> Text{};
};

// libpng reports a failure by a long jump back to the setjmp of the function that called
// it, so the functions that call libpng hold nothing with a destructor after their setjmp,
// and nothing that libpng calls back throws.
void ReadPngBytes(png_structp Png, png_bytep Data, size_t Length) {
    if (!static_cast<TChunkFilter*>(png_get_io_ptr(Png))->Take(Data, Length)) {
        png_error(Png, "refused by the reader");
    }
}

[[noreturn]] void PngFailed(png_structp Png, png_const_charp Text) {
    TPngMessage& Message = *static_cast<TPngMessage*>(png_get_error_ptr(Png));
    std::strncpy(Message.Text.data(), Text, Message.Text.size() - 1);
    png_longjmp(Png, 1);
}

void PngWarned(png_structp, png_const_charp) {}

class TPngReader {
public:
    TPngReader()
        : Png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &Message, PngFailed, PngWarned)) {
        if (Png != nullptr) {
            Info = png_create_info_struct(Png);
        }
    }
    ~TPngReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
    TPngReader(const TPngReader&) = delete;
    TPngReader& operator=(const TPngReader&) = delete;

    TPngMessage Message;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

struct THeader {
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    int PixelBits = 0; // as stored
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
    png_set_compression_buffer_size(Reader.Png, DataPiece);
    png_read_info(Reader.Png, Reader.Info);
    Header.Width = png_get_image_width(Reader.Png, Reader.Info);
    Header.Height = png_get_image_height(Reader.Png, Reader.Info);
    Header.PixelBits =
        png_get_channels(Reader.Png, Reader.Info) * png_get_bit_depth(Reader.Png, Reader.Info);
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

// The rows a picture's data holds for the rows decoded, and their bytes as stored with
// their filter bytes: the first Kept rows, or every row of every pass when interlaced.
struct TStoredRows {
    qint64 Rows = 0;
    qint64 Bytes = 0;
};

TStoredRows StoredRows(const THeader& Header, png_uint_32 Kept) {
    const auto RowBytes = [&](qint64 Columns) { return 1 + (Columns * Header.PixelBits + 7) / 8; };
    if (!Header.Interlaced) {
        return {Kept, Kept * RowBytes(Header.Width)};
    }
    TStoredRows Stored;
    for (int Pass = 0; Pass < 7; ++Pass) {
        const qint64 Columns = PNG_PASS_COLS(qint64(Header.Width), Pass);
        const qint64 Rows = PNG_PASS_ROWS(qint64(Header.Height), Pass);
        if (Columns > 0) {
            Stored.Rows += Rows;
            Stored.Bytes += Rows * RowBytes(Columns);
        }
    }
    return Stored;
}

QString Words(TRefusal Refusal, qint64 Declared) {
    switch (Refusal) {
    case TRefusal::Empty:
        return "The file is empty";
    case TRefusal::NotPng:
        return "This is not a PNG picture";
    case TRefusal::EndsEarly:
        return "The file ends too early";
    case TRefusal::TooManyChunks:
        return QString("Too many chunks (more than %1)").arg(MaxChunks);
    case TRefusal::ChunkTooLong:
        return QString("A chunk is longer than the file (%1 bytes)").arg(Declared);
    case TRefusal::FarLarger:
        return "The picture data is far larger than its rows need";
    case TRefusal::Padded:
        return "The picture data is padded with empty blocks";
    case TRefusal::TooManyBlocks:
        return "The picture data is cut into too many blocks";
    case TRefusal::RowsMissing:
        return "The picture data ends before its last row";
    case TRefusal::Damaged:
        return "The picture is damaged (compressed data)";
    case TRefusal::OutOfMemory:
        return "Out of memory";
    case TRefusal::None:
        break;
    }
    return {};
}

// libpng's own failures, in words a player can follow; the rest as libpng says them.
QString Words(const TPngMessage& Message) {
    const QByteArray Text(Message.Text.data());
    const QString Order = "The picture is damaged (its parts are missing or out of order)";
    const std::pair<const char*, QString> Known[] = {
        {"CRC error", "The picture is damaged (checksum)"},
        {"Not enough image data", "The picture data ends before its last row"},
        {"bad adaptive filter value", "The picture is damaged (row filter)"},
        {"Invalid IHDR data", "The picture is damaged (header)"},
        {"Invalid palette", "The picture is damaged (palette)"},
        {"Missing", Order},
        {"missing", Order},
        {"out of place", Order},
        {"duplicate", Order},
        {"invalid chunk type", "The picture is damaged (a part's name)"},
        {"unhandled critical chunk", "The picture holds a part this game cannot read"},
        {"Out of memory", "Out of memory"},
        {"Out of Memory", "Out of memory"},
        {"insufficient memory", "Out of memory"},
    };
    for (const auto& [Says, Means] : Known) {
        if (Text.contains(Says)) {
            return Means;
        }
    }
    return QString("The picture is damaged (%1)").arg(QString::fromLatin1(Text));
}

// Throws std::bad_alloc when memory runs out.
std::optional<TDecoded> DecodeFrom(TSource& Source, QSize Kept, const QString& Name,
                                   QString& Error) {
    const TPngReader Reader;
    if (Reader.Info == nullptr) {
        throw std::bad_alloc();
    }
    TChunkFilter Chunks(Source);
    const auto Failed = [&] {
        if (Source.Errno != 0) {
            Error = OpenFailure(Name, SystemReason(Source.Errno));
        } else if (Source.TooLarge) {
            Error = TooLarge(Name);
        } else if (Chunks.Refusal != TRefusal::None) {
            Error = LoadFailure(Name, Words(Chunks.Refusal, Chunks.Declared));
        } else {
            Error = LoadFailure(Name, Words(Reader.Message));
        }
        return std::nullopt;
    };
    THeader Header;
    if (!ReadHeader(Reader, Chunks, Header)) {
        return Failed();
    }
    const png_uint_32 KeptRows = std::min(Header.Height, png_uint_32(Kept.height()));
    const TStoredRows Stored = StoredRows(Header, KeptRows);
    const qint64 Pixels = qint64(Header.Width) * (Header.Interlaced ? Header.Height : KeptRows);
    const qint64 KeptPixels = qint64(Kept.width()) * Kept.height();
    const bool Huge = Header.Width > MaxSide || Header.Height > MaxSide ||
                      Stored.Bytes > std::max(MaxDecodedBytes, KeptPixels * 4 + Kept.height()) ||
                      Pixels > std::max(MaxDecodedPixels, KeptPixels);
    if (Huge) {
        Error = LoadFailure(Name, QString("The picture is too large to decode (%1 x %2 pixels%3)")
                                      .arg(Header.Width)
                                      .arg(Header.Height)
                                      .arg(Header.Interlaced ? ", interlaced" : ""));
        return std::nullopt;
    }
    TDataMeter Meter(Stored.Bytes, Stored.Rows);
    Chunks.Watch(Meter);
    const int Width = std::min(int(Header.Width), Kept.width());
    const size_t RowBytes = size_t(Header.Width) * 4;
    std::vector<png_byte> Rows(RowBytes * KeptRows);
    std::vector<png_byte> Scratch(Header.Interlaced ? RowBytes : 0);
    if (!ReadRows(Reader, Header, Rows.data(), KeptRows, Scratch.data())) {
        return Failed();
    }
    QImage Corner(Width, int(KeptRows), QImage::Format_RGBA8888);
    if (Corner.isNull()) {
        throw std::bad_alloc();
    }
    for (int y = 0; y < int(KeptRows); ++y) {
        std::memcpy(Corner.scanLine(y), Rows.data() + size_t(y) * RowBytes, size_t(Width) * 4);
    }
    return TDecoded{QSize(int(Header.Width), int(Header.Height)), Corner};
}

// The kernel's own file systems hold no pictures, and some of their files read without end
// or block.
const char* KernelFileSystem(int Fd) {
    struct statfs System{};
    if (::fstatfs(Fd, &System) != 0) {
        return nullptr;
    }
    switch (System.f_type) {
    case PROC_SUPER_MAGIC:
        return "procfs";
    case SYSFS_MAGIC:
        return "sysfs";
    case DEBUGFS_MAGIC:
        return "debugfs";
    case TRACEFS_MAGIC:
        return "tracefs";
    case SECURITYFS_MAGIC:
        return "securityfs";
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return "cgroup";
    case BPF_FS_MAGIC:
        return "bpf";
    case EFIVARFS_MAGIC:
        return "efivarfs";
    default:
        return nullptr;
    }
}

// O_NONBLOCK keeps open() of a FIFO from waiting for a writer; fstat then tells what was
// opened, so the check and the read concern the same file.
std::optional<TPicture> ReadFile(const TFilePath& File, QSize Kept, int Scale, QString& Error) {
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
    if (const char* System = KernelFileSystem(Fd.Get())) {
        Error = LoadFailure(
            File.Name, QString("This is a file of the system (%1), not a picture").arg(System));
        return std::nullopt;
    }
    if (Info.st_size > MaxFileBytes) {
        Error = TooLarge(File.Name);
        return std::nullopt;
    }
    TFileSource Source(Fd.Get(), Info.st_size);
    const std::optional<TDecoded> Decoded = DecodeFrom(Source, Kept, File.Name, Error);
    if (!Decoded) {
        return std::nullopt;
    }
    TPicture Picture{Decoded->Size, QPixmap::fromImage(Decoded->Corner)};
    if (Picture.Corner.isNull()) {
        throw std::bad_alloc();
    }
    Picture.Corner.setDevicePixelRatio(Scale);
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
