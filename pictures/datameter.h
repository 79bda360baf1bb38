#pragma once

#include "pictures/refusals.h"

#include <QtGlobal>

#include <zlib.h>

#include <array>
#include <cstddef>

namespace Png {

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
    // Throws std::bad_alloc when zlib has no memory for its state.
    TDataMeter(qint64 Needed, qint64 Rows);
    ~TDataMeter();
    TDataMeter(const TDataMeter&) = delete;
    TDataMeter& operator=(const TDataMeter&) = delete;

    // Takes the next Length bytes of the data; false, with Refusal set, once they show more
    // than the rows could need.
    bool Take(const unsigned char* Data, size_t Length);

    TRefusal Refusal = TRefusal::None;

private:
    static constexpr size_t EarlyBytes = 8 * 1024;

    bool Inflate(const unsigned char* Data, size_t Length);

    z_stream Stream{};
    qint64 Needed;
    qint64 Limit;
    qint64 MaxBlocks;
    qint64 MaxEmpty;
    qint64 Fed = 0;
    std::array<unsigned char, EarlyBytes> Early;
    qint64 OutBefore = 0; // at the start of the block inflating
    qint64 Boundaries = 0;
    qint64 Empty = 0;
    bool Done = false;
    std::array<Bytef, 16 * 1024> Scratch;
};

} // namespace Png
