#include "pictures/source.h"

#include "pictures/limits.h"
#include "pictures/refusals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Png {
namespace {

// The file is read this much at a time, so the chunks before the rows cost few reads.
constexpr qsizetype ReadChunk = 64 * 1024;

class TFileDescriptor {
public:
    explicit TFileDescriptor(int Fd) : Fd(Fd) {}
    TFileDescriptor(TFileDescriptor&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}
    ~TFileDescriptor() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(TFileDescriptor&&) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

class TMemorySource final : public TSource {
public:
    explicit TMemorySource(const QByteArray& Bytes) : Bytes(Bytes) {}

    bool Take(unsigned char* Data, size_t Length) override {
        if (Length > size_t(Bytes.size() - Read)) {
            return false;
        }
        std::memcpy(Data, Bytes.constData() + Read, Length);
        Read += qsizetype(Length);
        return true;
    }
    bool Skip(qint64 Length) override {
        if (Length > Bytes.size() - Read) {
            return false;
        }
        Read += Length;
        return true;
    }

private:
    const QByteArray& Bytes;
    qsizetype Read = 0;
};

// Reads a file as it is asked for, a chunk at a time, so a picture costs the parts up to
// the rows it keeps, however long the file. What is skipped is sought past, within the size
// the file claims; what is read is not bounded by that size, since a pseudo file may say 0
// and read without end, but by the limit.
class TFileSource final : public TSource {
public:
    TFileSource(TFileDescriptor Fd, qint64 Size)
        : Fd(std::move(Fd)), Size(Size), Buffer(new char[ReadChunk]) {}

    bool Take(unsigned char* Data, size_t Length) override {
        while (Length > 0) {
            if (Next == Have && !Fill()) {
                return false;
            }
            const size_t Part = std::min(Length, Have - Next);
            std::memcpy(Data, Buffer.get() + Next, Part);
            Data += Part;
            Length -= Part;
            Next += Part;
        }
        return true;
    }
    bool Skip(qint64 Length) override {
        const qint64 At = Total - qint64(Have - Next);
        if (Length > Size - At) {
            return false;
        }
        if (Length <= qint64(Have - Next)) {
            Next += size_t(Length);
            return true;
        }
        if (::lseek(Fd.Get(), At + Length, SEEK_SET) < 0) {
            Errno = errno;
            return false;
        }
        Next = Have = 0;
        Total = At + Length;
        return true;
    }

private:
    bool Fill() {
        if (Total > MaxFileBytes) {
            TooLarge = true;
            return false;
        }
        for (;;) {
            const ssize_t Got = ::read(Fd.Get(), Buffer.get(), size_t(ReadChunk));
            if (Got < 0 && errno == EINTR) {
                continue;
            }
            if (Got < 0) {
                Errno = errno;
                return false;
            }
            Next = 0;
            Have = size_t(Got);
            Total += Got;
            return Got > 0;
        }
    }

    TFileDescriptor Fd;
    qint64 Size;
    std::unique_ptr<char[]> Buffer;
    size_t Next = 0;
    size_t Have = 0;
    qint64 Total = 0;
};

// The kernel's own file systems hold no pictures, and some of their files read without end
// or block.
const char* KernelFileSystem(int Fd) {
    struct statfs System{};
    if (::fstatfs(Fd, &System) != 0) {
        return nullptr;
    }
    switch (System.f_type) {
    case PROC_SUPER_MAGIC:
        return "procfs";
    case SYSFS_MAGIC:
        return "sysfs";
    case DEBUGFS_MAGIC:
        return "debugfs";
    case TRACEFS_MAGIC:
        return "tracefs";
    case SECURITYFS_MAGIC:
        return "securityfs";
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return "cgroup";
    case BPF_FS_MAGIC:
        return "bpf";
    case EFIVARFS_MAGIC:
        return "efivarfs";
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<TSource> MemorySource(const QByteArray& Bytes) {
    return std::make_unique<TMemorySource>(Bytes);
}

// O_NONBLOCK keeps open() of a FIFO from waiting for a writer; fstat then tells what was
// opened, so the check and the read concern the same file.
std::unique_ptr<TSource> OpenFile(const TFilePath& File, QString& Error) {
    TFileDescriptor Fd(::open(File.Bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (Fd.Get() < 0) {
        Error = OpenFailure(File.Name, SystemReason(errno));
        return nullptr;
    }
    struct stat Info{};
    if (::fstat(Fd.Get(), &Info) != 0) {
        Error = OpenFailure(File.Name, SystemReason(errno));
        return nullptr;
    }
    if (S_ISDIR(Info.st_mode)) {
        Error = OpenFailure(File.Name, SystemReason(EISDIR));
        return nullptr;
    }
    if (!S_ISREG(Info.st_mode)) {
        Error = NotRegularFile(File.Name);
        return nullptr;
    }
    if (const char* System = KernelFileSystem(Fd.Get())) {
        Error = SystemFile(File.Name, System);
        return nullptr;
    }
    if (Info.st_size > MaxFileBytes) {
        Error = TooLarge(File.Name);
        return nullptr;
    }
    return std::make_unique<TFileSource>(std::move(Fd), Info.st_size);
}

} // namespace Png
