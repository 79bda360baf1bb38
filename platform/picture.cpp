#include "picture.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any card picture; a bigger file is refused rather than read into memory.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

struct TDecoded {
    QByteArray Bytes;
    QPixmap Picture;
};

QHash<QString, TDecoded>& Decoded() {
    static QHash<QString, TDecoded> Cache;
    return Cache;
}

QString OpenFailure(const QString& Path, const QString& Reason) {
    return QString("Unable to open file \"%1\": %2").arg(Path, Reason);
}

QString LoadFailure(const QString& Path, const QString& Reason) {
    return QString("Unable to load picture \"%1\": %2").arg(Path, Reason);
}

// O_NONBLOCK keeps open() of a FIFO from waiting for a writer; fstat then tells what
// was opened, so the check and the read concern the same file.
std::optional<QByteArray> ReadRegularFile(const QString& Path, QString& Error) {
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        Error = OpenFailure(Path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    QFile File;
    if (!File.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Fd);
        Error = OpenFailure(Path, File.errorString());
        return std::nullopt;
    }
    struct stat Info {};
    if (::fstat(Fd, &Info) != 0) {
        Error = OpenFailure(Path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (S_ISDIR(Info.st_mode)) {
        Error = OpenFailure(Path, QString::fromLocal8Bit(std::strerror(EISDIR)));
        return std::nullopt;
    }
    if (!S_ISREG(Info.st_mode)) {
        Error = OpenFailure(Path, "Not a regular file");
        return std::nullopt;
    }
    if (Info.st_size > MaxFileBytes) {
        Error = LoadFailure(Path, QString("The file is too large (%1 bytes)").arg(Info.st_size));
        return std::nullopt;
    }
    QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError) {
        Error = OpenFailure(Path, File.errorString());
        return std::nullopt;
    }
    return Bytes;
}

std::optional<QPixmap> Decode(const QString& Path, QByteArray Bytes, qreal DevicePixelRatio,
                              QString& Error) {
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, "png");
    Reader.setDecideFormatFromContent(false);
    // Qt refuses pictures beyond its allocation limit with a generic message; say why.
    const QSize Size = Reader.size();
    const qint64 LimitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (Size.isValid() && LimitBytes > 0 && qint64(Size.width()) * Size.height() * 4 > LimitBytes) {
        Error = LoadFailure(Path, QString("The picture is too large to decode (%1 x %2 pixels)")
                                      .arg(Size.width())
                                      .arg(Size.height()));
        return std::nullopt;
    }
    const QImage Image = Reader.read();
    if (Image.isNull()) {
        Error = LoadFailure(Path, Reader.errorString());
        return std::nullopt;
    }
    QPixmap Picture = QPixmap::fromImage(Image);
    Picture.setDevicePixelRatio(DevicePixelRatio);
    return Picture;
}

} // namespace

std::optional<QPixmap> ReadPicture(const QString& Path, QString& Error, qreal DevicePixelRatio) {
    std::optional<QByteArray> Bytes = ReadRegularFile(Path, Error);
    if (!Bytes) {
        return std::nullopt;
    }
    auto& Cache = Decoded();
    const auto Known = Cache.constFind(Path);
    if (Known != Cache.constEnd() && Known->Bytes == *Bytes &&
        Known->Picture.devicePixelRatio() == DevicePixelRatio) {
        return Known->Picture;
    }
    std::optional<QPixmap> Picture = Decode(Path, *Bytes, DevicePixelRatio, Error);
    if (Picture) {
        Cache.insert(Path, TDecoded{*Bytes, *Picture});
    } else {
        Cache.remove(Path);
    }
    return Picture;
}
