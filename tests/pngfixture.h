#pragma once

// PNG files written byte by byte, for the pictures a test spoils: Qt's writer makes only
// well-formed ones.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QRgb>

#include <zlib.h>

#include <algorithm>

namespace Detail {

inline QByteArray PngChunk(const QByteArray& Type, const QByteArray& Data) {
    QByteArray Chunk;
    QDataStream Out(&Chunk, QIODevice::WriteOnly);
    Out << quint32(Data.size());
    Out.writeRawData(Type.constData(), int(Type.size()));
    Out.writeRawData(Data.constData(), int(Data.size()));
    const QByteArray Checked = Type + Data;
    Out << quint32(
        crc32(0, reinterpret_cast<const Bytef*>(Checked.constData()), uInt(Checked.size())));
    return Chunk;
}

// A PNG of Width x Height pixels of Depth bits and colour type Colour whose zlib stream is
// Data, with Extra, whole chunks, before it.
inline QByteArray PngOf(quint32 Width, quint32 Height, int Depth, int Colour, bool Interlaced,
                        const QByteArray& Data, const QByteArray& Extra = {}) {
    QByteArray Header;
    QDataStream Out(&Header, QIODevice::WriteOnly);
    Out << Width << Height << quint8(Depth) << quint8(Colour) << quint8(0) << quint8(0)
        << quint8(Interlaced ? 1 : 0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", Header) + Extra +
           PngChunk("IDAT", Data) + PngChunk("IEND", {});
}

// A PNG of Width x Height pixels in 8-bit RGBA whose zlib stream is Data.
inline QByteArray Png(quint32 Width, quint32 Height, bool Interlaced, const QByteArray& Data) {
    return PngOf(Width, Height, 8, 6, Interlaced, Data);
}

// Height rows of RowBytes bytes each after their filter byte 0: random bytes, or zeros.
inline QByteArray RawRows(int RowBytes, int Height, bool Noise) {
    QByteArray Rows;
    quint32 Seed = 7;
    for (int y = 0; y < Height; ++y) {
        Rows += char(0);
        for (int i = 0; i < RowBytes; ++i) {
            Seed = Seed * 1103515245 + 12345;
            Rows += Noise ? char(Seed >> 24) : char(0);
        }
    }
    return Rows;
}

// A zlib stream of Rows at Level, its blocks as small as MemLevel makes them; with RowBytes,
// a sync flush after every row of that many bytes, as a writer streaming its rows makes.
inline QByteArray Zlib(const QByteArray& Rows, int Level, int MemLevel = 8, int RowBytes = 0) {
    z_stream Deflater{};
    deflateInit2(&Deflater, Level, Z_DEFLATED, 15, MemLevel, Z_DEFAULT_STRATEGY);
    QByteArray Stream;
    const qsizetype Step = RowBytes > 0 ? 1 + RowBytes : Rows.size();
    for (qsizetype At = 0; At < Rows.size(); At += Step) {
        const qsizetype Part = std::min(Step, Rows.size() - At);
        const bool Last = At + Part == Rows.size();
        Deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Rows.constData() + At));
        Deflater.avail_in = uInt(Part);
        do {
            char Out[65536];
            Deflater.next_out = reinterpret_cast<Bytef*>(Out);
            Deflater.avail_out = sizeof Out;
            deflate(&Deflater, Last ? Z_FINISH : RowBytes > 0 ? Z_SYNC_FLUSH : Z_NO_FLUSH);
            Stream.append(Out, qsizetype(sizeof Out - Deflater.avail_out));
        } while (Deflater.avail_out == 0);
    }
    deflateEnd(&Deflater);
    return Stream;
}

// What the huge and the pattern pictures of card Number hold at (x, y).
inline QRgb PatternPixel(int Number, int x, int y) {
    return qRgb(Number, x, y);
}

// Deflate data as it is written: each value's bits from the lowest, and each byte filled from
// its lowest bit.
struct TBits {
    QByteArray Bytes;
    int Used = 0;

    void Put(unsigned Value, int Bits) {
        for (int i = 0; i < Bits; ++i, ++Used) {
            if (Used % 8 == 0) {
                Bytes += char(0);
            }
            Bytes.back() = char(Bytes.back() | (((Value >> i) & 1) << (Used % 8)));
        }
    }
    // A Huffman code goes from its highest bit.
    void PutCode(unsigned Code, int Bits) {
        for (int i = Bits - 1; i >= 0; --i) {
            Put(Code >> i, 1);
        }
    }
};

// Four empty deflate blocks, each with a Huffman code of its own: 45 bytes. A block is 90
// bits: not the last, dynamic; 257 literal/length codes, 1 distance code and 18 code length
// codes, of which only 1 and 18 have a length (1 bit each); the 256 literals get none (18
// twice: 138 and 118 zeros), the end of the block and the one distance get 1 bit; then the
// end of the block.
inline QByteArray EmptyDynamicBlocks() {
    TBits Bits;
    // Code length codes in the order the format stores them.
    const int Order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int Block = 0; Block < 4; ++Block) {
        Bits.Put(0, 1);  // not the last block
        Bits.Put(2, 2);  // dynamic Huffman codes
        Bits.Put(0, 5);  // 257 literal/length codes
        Bits.Put(0, 5);  // 1 distance code
        Bits.Put(14, 4); // 18 code length codes
        for (const int Symbol : Order) {
            Bits.Put(Symbol == 1 || Symbol == 18 ? 1 : 0, 3);
        }
        // Canonical codes: symbol 1 is 0, symbol 18 is 1.
        Bits.Put(1, 1);
        Bits.Put(138 - 11, 7);
        Bits.Put(1, 1);
        Bits.Put(118 - 11, 7);
        Bits.Put(0, 1); // the end of the block: 1 bit
        Bits.Put(0, 1); // the distance: 1 bit
        Bits.Put(0, 1); // the end of the block
    }
    return Bits.Bytes;
}

// A zlib stream of Count zero bytes, each in a block of its own with the fixed codes, then
// an empty last block: 18 bits a byte.
inline QByteArray OneByteBlocks(int Count) {
    TBits Bits;
    Bits.Put(0x78, 8);
    Bits.Put(0x01, 8);
    for (int i = 0; i <= Count; ++i) {
        Bits.Put(i == Count ? 1 : 0, 1); // the last block?
        Bits.Put(1, 2);                  // fixed Huffman codes
        if (i < Count) {
            Bits.PutCode(0x30, 8); // the byte 0
        }
        Bits.PutCode(0, 7); // the end of the block
    }
    const QByteArray Zeros(Count, 0);
    QByteArray Stream = Bits.Bytes;
    QDataStream Out(&Stream, QIODevice::Append);
    Out << quint32(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Zeros.data()),
                           uInt(Zeros.size())));
    return Stream;
}

// A valid PNG of Width x Height pixels of PatternPixel whose zlib stream begins with Blocks
// empty deflate blocks, dynamic (90 bits each) or stored (5 bytes), then the picture's rows.
// Blocks is a multiple of 4, so the empty blocks end on a whole byte.
inline QByteArray PaddedPicture(int Number, int Width, int Height, bool Stored, int Blocks) {
    QByteArray Rows;
    for (int y = 0; y < Height; ++y) {
        Rows += char(0);
        for (int x = 0; x < Width; ++x) {
            const QRgb Pixel = PatternPixel(Number, x, y);
            Rows += char(qRed(Pixel));
            Rows += char(qGreen(Pixel));
            Rows += char(qBlue(Pixel));
            Rows += char(255);
        }
    }
    const QByteArray Four =
        Stored ? QByteArray("\0\0\0\xff\xff", 5).repeated(4) : EmptyDynamicBlocks();
    QByteArray Stream = QByteArray("\x78\x01", 2) + Four.repeated(Blocks / 4);
    z_stream Deflater{};
    deflateInit2(&Deflater, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray Deflated(qsizetype(deflateBound(&Deflater, uLong(Rows.size()))), 0);
    Deflater.next_in = reinterpret_cast<Bytef*>(Rows.data());
    Deflater.avail_in = uInt(Rows.size());
    Deflater.next_out = reinterpret_cast<Bytef*>(Deflated.data());
    Deflater.avail_out = uInt(Deflated.size());
    deflate(&Deflater, Z_FINISH);
    Deflated.truncate(qsizetype(Deflater.total_out));
    deflateEnd(&Deflater);
    Stream += Deflated;
    QDataStream Out(&Stream, QIODevice::Append);
    Out << quint32(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Rows.data()),
                           uInt(Rows.size())));
    return Png(quint32(Width), quint32(Height), false, Stream);
}

// 16.2 MB of empty blocks before a card's rows, just under the file size limit.
constexpr int EmptyDynamicBlockCount = 1440000;
constexpr int EmptyStoredBlockCount = 3240000;

} // namespace Detail
