/*
 * Builds the texts shown when a picture is refused, from error numbers, refusal reasons and
 * libpng's own failure texts. The two Words overloads give the bare reason; OpenFailure and
 * LoadFailure put the picture's name before a reason, and the messages for particular cases are
 * built on them. Nothing is kept between calls.
 */
#include "pictures/refusals.h"

#include "pictures/limits.h"

#include <QByteArray>

#include <cstring>
#include <utility>

namespace Png {

QString SystemReason(int Error) {
    // strerror answers in the locale's encoding; the QString holds a copy, so a later strerror
    // cannot change it.
    return QString::fromLocal8Bit(std::strerror(Error));
}

QString OpenFailure(const QString& Name, const QString& Reason) {
    // Both places are filled by one arg call, so a "%2" within a file name stays as it is; chained
    // calls would put the reason there.
    return QString("Unable to open file \"%1\": %2").arg(Name, Reason);
}

QString LoadFailure(const QString& Name, const QString& Reason) {
    return QString("Unable to load picture \"%1\": %2").arg(Name, Reason);
}

QString NotRegularFile(const QString& Name) {
    return OpenFailure(Name, "Not a regular file");
}

QString SystemFile(const QString& Name, const char* System) {
    return LoadFailure(Name,
                       QString("This is a file of the system (%1), not a picture").arg(System));
}

QString TooLarge(const QString& Name) {
    return LoadFailure(Name,
                       QString("The file is too large (more than %1 bytes)").arg(MaxFileBytes));
}

QString TooLargeToDecode(const QString& Name, quint32 Width, quint32 Height, bool Interlaced) {
    return LoadFailure(Name, QString("The picture is too large to decode (%1 x %2 pixels%3)")
                                 .arg(Width)
                                 .arg(Height)
                                 .arg(Interlaced ? ", interlaced" : ""));
}

QString Words(TRefusal Refusal, qint64 Declared) {
    // Without a default case, a compiler that warns of unhandled enumerators points out a refusal
    // added without words.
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
    // None ends up here and gives an empty string.
    return {};
}

QString Words(const TPngMessage& Message) {
    // Copies up to the first NUL. There is one, as the buffer starts zeroed and PngFailed writes
    // at most 255 of its 256 bytes.
    const QByteArray Text(Message.Text.data());
    const QString Order = "The picture is damaged (its parts are missing or out of order)";
    // Searched from the top, the first match deciding. The search minds case, hence both "Missing"
    // and "missing", and looks anywhere in the text, since libpng may put a chunk's name first, as
    // in "IDAT: CRC error".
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
    // ReadRows' own "not 8-bit RGBA" matches no entry, so it comes out as "The picture is damaged
    // (not 8-bit RGBA)".
    return QString("The picture is damaged (%1)").arg(QString::fromLatin1(Text));
}

} // namespace Png
