#pragma once

#include <QString>

#include <array>

// The words of every refusal, each naming the file as its messages name it.
namespace Png {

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

// What libpng said as it failed; it says it into a buffer of its own, never longer.
struct TPngMessage {
    std::array<char, 256> Text{};
};

// The system's words for an errno.
QString SystemReason(int Error);
QString OpenFailure(const QString& Name, const QString& Reason);
QString LoadFailure(const QString& Name, const QString& Reason);
QString NotRegularFile(const QString& Name);
// System: the kernel's file system that holds the file.
QString SystemFile(const QString& Name, const char* System);
QString TooLarge(const QString& Name);
QString TooLargeToDecode(const QString& Name, quint32 Width, quint32 Height, bool Interlaced);
// Declared: the length that the chunk too long declares.
QString Words(TRefusal Refusal, qint64 Declared);
// libpng's own failures, in words a player can follow; the rest as libpng says them.
QString Words(const TPngMessage& Message);

} // namespace Png
