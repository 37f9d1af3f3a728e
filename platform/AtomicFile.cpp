// Replaces a file by filling a temporary beside it, flushing it and renaming it over the target.
// write first resolves the target, following a symbolic link, and refuses anything that is not a
// regular, writable file. It then takes the folder from the resolved path, creates a uniquely
// named temporary there, copies the old permission bits, syncs and renames; a failure after the
// temporary exists unlinks it. PathText builds every path in a fixed buffer and marks itself
// failed instead of truncating. The define requests 64-bit file offsets and must precede every
// include to take effect.
#define _FILE_OFFSET_BITS 64

#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Fixed-size text that refuses to be cut: an append that does not fit
// leaves it marked as failed.
struct PathText
{
    char text[PATH_MAX] = {};
    std::size_t length = 0;
    bool ok = true;

    PathText& add(const char* part, std::size_t count) noexcept
    {
        // The part must leave room for the terminator. With 6 bytes free, a 6-byte part is
        // refused, and once ok is false every later add is ignored.
        if (!ok || count >= sizeof text - length)
        {
            ok = false;
            return *this;
        }
        std::memcpy(text + length, part, count);
        length += count;
        text[length] = '\0';
        return *this;
    }
    PathText& add(const char* part) noexcept { return add(part, std::strlen(part)); }
    PathText& add(unsigned long number) noexcept
    {
        char digits[24];
        const int n = std::snprintf(digits, sizeof digits, "%lu", number);
        // An unsigned long has at most 20 decimal digits, so 24 bytes always hold it.
        return add(digits, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
};

bool writeFully(int fd, const std::uint8_t* bytes, std::size_t size) noexcept
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0)
        {
            // A write interrupted by a signal is retried. Any other error, or a write that makes
            // no progress, ends the loop with failure instead of spinning.
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Opens a fresh temporary beside the target. Its short name fits any folder
// that holds the target, however long the target's own name.
int createTemporary(const PathText& folder, PathText& temporary) noexcept
{
    // The pid separates processes and the atomic serial separates concurrent saves within one
    // process, so names rarely collide.
    static std::atomic<unsigned long> serial{0};
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        // Resets to the folder each attempt, so a failed name does not accumulate into the next
        // one.
        temporary = folder;
        temporary.add(".zyl-")
            .add(static_cast<unsigned long>(::getpid()))
            .add("-")
            .add(serial.fetch_add(1, std::memory_order_relaxed))
            .add(".tmp");
        if (!temporary.ok) return -1;
        // 0666 so that the process umask decides, as for any new file.
        const int fd = ::open(temporary.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL never opens an existing file. EEXIST moves on to the next serial, up to 16 tries;
        // any other error returns -1 at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void syncFolder(const PathText& folder) noexcept
{
    // An empty folder means the target had no slash and lives in the current directory.
    const int fd =
        ::open(folder.length == 0 ? "." : folder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // the rename itself is done; this only hastens it to disk
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(RenameFunction renameFile) noexcept
    : renameFile(renameFile != nullptr ? renameFile : &std::rename)
{
}

bool AtomicFile::write(const char* path, std::span<const std::uint8_t> bytes) const noexcept
{
    if (path == nullptr || path[0] == '\0') return false;

    PathText target;
    struct stat existing;
    bool exists = false;
    if (::lstat(path, &existing) == 0)
    {
        exists = true;
        if (S_ISLNK(existing.st_mode))
        {
            // Replace the file the link points at, not the link.
            char resolved[PATH_MAX];
            // The link's target must resolve and be statable; its mode then replaces the link's
            // own mode for the checks below.
            if (::realpath(path, resolved) == nullptr || ::stat(resolved, &existing) != 0)
                return false;
            target.add(resolved);
        }
        else
            target.add(path);
        if (!S_ISREG(existing.st_mode) || ::access(target.text, W_OK) != 0) return false;
    }
    else if (errno == ENOENT)
        target.add(path);
    else
        return false;
    if (!target.ok) return false;

    PathText folder;
    // The folder keeps its trailing slash, so the temporary's name appends directly; placing the
    // temporary beside the resolved file keeps the rename within one file system.
    if (const char* slash = std::strrchr(target.text, '/'))
        folder.add(target.text, static_cast<std::size_t>(slash - target.text) + 1);

    PathText temporary;
    const int fd = createTemporary(folder, temporary);
    if (fd < 0) return false;

    bool ok = writeFully(fd, bytes.data(), bytes.size());
    // Only an existing file's permission bits are copied; a new file keeps what the umask allowed.
    if (ok && exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    // Data is synced before close and the close result is checked, so the rename only ever
    // publishes content that reached the disk.
    if (::close(fd) != 0) ok = false;
    if (ok) ok = renameFile(temporary.text, target.text) == 0;
    if (!ok)
    {
        ::unlink(temporary.text);
        return false;
    }
    syncFolder(folder);
    return true;
}
