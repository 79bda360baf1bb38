#include "pictures/cardfolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsFolder(const QByteArray& Path) {
    struct stat Info{};
    return ::stat(Path.constData(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// The kernel's own record of the running program's path, empty when it cannot be read.
QByteArray ExecutablePath() {
    QByteArray Path(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t Length = ::readlink("/proc/self/exe", Path.data(), size_t(Path.size()));
        if (Length < 0) {
            return {};
        }
        if (Length < Path.size()) {
            Path.truncate(Length);
            return Path;
        }
        Path.resize(Path.size() * 2);
    }
}

// The folder that holds the last part of an absolute path: "/a/b" gives "/a", "/a" gives "/".
QByteArray Parent(const QByteArray& Path) {
    const qsizetype Slash = Path.lastIndexOf('/');
    return Slash <= 0 ? QByteArray("/") : Path.left(Slash);
}

// ../share/vantrel/cmagedeck beside the executable's folder; empty when the executable's path
// cannot be read.
QByteArray InstalledFolder() {
    const QByteArray Program = ExecutablePath();
    if (!Program.startsWith('/')) {
        return {};
    }
    QByteArray Installed = Parent(Parent(Program));
    if (!Installed.endsWith('/')) {
        Installed += '/';
    }
    return Installed + "share/vantrel/cmagedeck";
}

} // namespace

TFilePath CardFolder() {
    const TFilePath Local{"cmagedeck", "cmagedeck"};
    if (IsFolder(Local.Bytes)) {
        return Local;
    }
    // The program stays where it was started from, so its path is read once.
    static const QByteArray Installed = InstalledFolder();
    return !Installed.isEmpty() && IsFolder(Installed)
               ? TFilePath{Installed, QFile::decodeName(Installed)}
               : Local;
}
