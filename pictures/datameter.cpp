#include "pictures/datameter.h"

#include "pictures/limits.h"

#include <cstring>
#include <new>

namespace Png {

TDataMeter::TDataMeter(qint64 Needed, qint64 Rows)
    : Needed(Needed), Limit(Needed + Needed / 16 + 2048 + DataPiece), MaxBlocks(256 + Needed / 128),
      MaxEmpty(16 + Rows) {
    // 0: the window size the data's header declares, as libpng takes it. The checksum
    // at the end is libpng's to check.
    if (inflateInit2(&Stream, 0) != Z_OK) {
        throw std::bad_alloc();
    }
    inflateValidate(&Stream, 0);
}

TDataMeter::~TDataMeter() {
    inflateEnd(&Stream);
}

bool TDataMeter::Take(const unsigned char* Data, size_t Length) {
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

bool TDataMeter::Inflate(const unsigned char* Data, size_t Length) {
    Stream.next_in = const_cast<Bytef*>(Data);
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

} // namespace Png
