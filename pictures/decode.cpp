#include "pictures/decode.h"

#include "pictures/chunks.h"
#include "pictures/datameter.h"
#include "pictures/limits.h"
#include "pictures/refusals.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace Png {
namespace {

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

} // namespace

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
        Error = TooLargeToDecode(Name, Header.Width, Header.Height, Header.Interlaced);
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

} // namespace Png
