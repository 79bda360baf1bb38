#include "pictures/chunks.h"

#include "pictures/datameter.h"
#include "pictures/limits.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace Png {
namespace {

// An ancillary chunk of a well-formed type, but tRNS: passed over unread.
bool Skipped(const unsigned char* Type) {
    const auto Letter = [](unsigned char Byte) {
        return (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z');
    };
    return std::all_of(Type, Type + 4, Letter) && (Type[0] & 0x20) != 0 &&
           std::memcmp(Type, "tRNS", 4) != 0;
}

} // namespace

bool TChunkFilter::Take(unsigned char* Data, size_t Length) {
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

bool TChunkFilter::Read(unsigned char* Data, size_t Length) {
    if (From.Take(Data, Length)) {
        return true;
    }
    if (!From.Failed()) {
        Refusal = TRefusal::EndsEarly;
    }
    return false;
}

// Byte by byte, so that a file of other bytes is told apart from one cut short.
bool TChunkFilter::Signature() {
    static constexpr std::array<unsigned char, 8> Expected = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1a, '\n'};
    for (size_t i = 0; i < Expected.size(); ++i) {
        if (!Read(Held.data() + i, 1)) {
            if (i == 0 && Refusal == TRefusal::EndsEarly) {
                Refusal = TRefusal::Empty;
            }
            return false;
        }
        if (Held[i] != Expected[i]) {
            Refusal = TRefusal::NotPng;
            return false;
        }
    }
    Pending = 0;
    return true;
}

// Reads chunk headers, seeking past the chunks skipped, up to one to pass on: its header
// is then pending, and its data and CRC left to pass.
bool TChunkFilter::NextChunk() {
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

bool TChunkFilter::Metered(const unsigned char* Data, size_t Length) {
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

} // namespace Png
