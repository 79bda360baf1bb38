#pragma once

#include <png.h>

#include <QtGlobal>

// The bounds on reading a picture: what a file, its chunks and its rows may cost.
namespace Png {

// Far above any card picture; a bigger file is refused rather than read.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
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

} // namespace Png
