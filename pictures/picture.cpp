/*
 * Turns a file or bytes in memory into a decoded picture or an error text. Both functions decode
 * through Png::DecodeFrom and differ in the source they hand it; ReadPicture then makes a pixmap
 * of the corner. Each catches std::bad_alloc, so running out of memory becomes a refusal too.
 */
#include "pictures/picture.h"

#include "pictures/decode.h"
#include "pictures/refusals.h"
#include "pictures/source.h"

#include <new>

std::optional<TPicture> ReadPicture(const TFilePath& File, QSize Shown, int Scale, QString& Error) {
    try {
        const std::unique_ptr<Png::TSource> Source = Png::OpenFile(File, Error);
        if (!Source) {
            return std::nullopt;
        }
        // Shown 16 x 16 at Scale 2 keeps at most 32 x 32 stored pixels.
        const std::optional<TDecoded> Decoded =
            Png::DecodeFrom(*Source, Shown * Scale, File.Name, Error);
        if (!Decoded) {
            return std::nullopt;
        }
        TPicture Picture{Decoded->Size, QPixmap::fromImage(Decoded->Corner)};
        if (Picture.Corner.isNull()) {
            throw std::bad_alloc();
        }
        Picture.Corner.setDevicePixelRatio(Scale);
        return Picture;
    } catch (const std::bad_alloc&) {
        Error = Png::LoadFailure(File.Name, "Out of memory");
        return std::nullopt;
    }
}

std::optional<TDecoded> Decode(const QByteArray& Bytes, QSize Kept, const QString& Name,
                               QString& Error) {
    try {
        // The temporary source lives until this full expression ends, so it outlasts the decoding.
        return Png::DecodeFrom(*Png::MemorySource(Bytes), Kept, Name, Error);
    } catch (const std::bad_alloc&) {
        Error = Png::LoadFailure(Name, "Out of memory");
        return std::nullopt;
    }
}
