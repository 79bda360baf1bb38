#pragma once

#include "pictures/refusals.h"
#include "pictures/source.h"

#include <array>
#include <cstddef>

namespace Png {

class TDataMeter;

// What libpng reads: the signature and the chunks that make the picture, IHDR, PLTE, tRNS,
// IDAT and IEND. Every other ancillary chunk (text, profiles, anything private) is passed
// over unread, so it costs a seek whatever it declares or holds. Anything else, a critical
// chunk libpng does not know or a malformed type, goes to libpng to refuse. The picture data
// goes through the meter first, once there is one.
class TChunkFilter {
public:
    explicit TChunkFilter(TSource& From) : From(From) {}

    bool Take(unsigned char* Data, size_t Length);
    void Watch(TDataMeter& DataMeter) { Meter = &DataMeter; }

    TRefusal Refusal = TRefusal::None;
    qint64 Declared = 0; // by the chunk too long

private:
    bool Read(unsigned char* Data, size_t Length);
    bool Signature();
    bool NextChunk();
    bool Metered(const unsigned char* Data, size_t Length);

    TSource& From;
    TDataMeter* Meter = nullptr;
    bool Started = false;
    std::array<unsigned char, 8> Held{}; // the signature, then each chunk's header
    size_t Pending = Held.size();        // of Held, handed over
    qint64 DataLeft = 0;                 // of the chunk passing
    qint64 CrcLeft = 0;
    bool IsData = false; // the chunk passing is IDAT
    int Chunks = 0;
};

} // namespace Png
