// 64-bit sizes and offsets on 32-bit builds too.
#define _FILE_OFFSET_BITS 64

#include "platform/WholeFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

class FileHandle
{
  public:
    explicit FileHandle(int handle) noexcept : fd_(handle) {}
    ~FileHandle()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const noexcept { return fd_; }

  private:
    int fd_;
};

// Bytes actually read; -1 on an error.
long long readFully(int fd, std::uint8_t* into, std::size_t wanted) noexcept
{
    std::size_t done = 0;
    while (done < wanted)
    {
        const ssize_t got = ::read(fd, into + done, wanted - done);
        if (got < 0)
        {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

} // namespace

bool readWholeFile(const char* path, std::size_t maxBytes, ByteBuffer& out) noexcept
{
    out.clear();
    if (path == nullptr || path[0] == '\0') return false;
    // Non-blocking only so that a FIFO chosen by mistake cannot hang the
    // host at open; regular files ignore the flag.
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const FileHandle file(fd);

    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return false;
    const auto size = static_cast<std::size_t>(info.st_size);

    ByteBuffer buffer;
    if (!buffer.allocate(size)) return false;
    if (readFully(fd, buffer.data(), size) != static_cast<long long>(size)) return false;
    // One more byte means the file grew after the size was taken: what we
    // hold would be a cut-off copy.
    std::uint8_t extra;
    if (readFully(fd, &extra, 1) != 0) return false;
    out = std::move(buffer);
    return true;
}
