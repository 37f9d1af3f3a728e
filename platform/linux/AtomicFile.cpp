#define _FILE_OFFSET_BITS 64

#include "platform/AtomicFile.h"

#include "platform/PathText.h"
#include "platform/TemporaryName.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Path = PathText<PATH_MAX>;

bool writeFully(int fd, const std::uint8_t* bytes, std::size_t size) noexcept
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Opens a fresh temporary beside the target.
int createTemporary(const Path& folder, const char* tag, Path& temporary) noexcept
{
    static std::atomic<unsigned long> serial{0};
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        char name[kTemporaryNameSize];
        temporaryName(tag, static_cast<unsigned long>(::getpid()),
                      serial.fetch_add(1, std::memory_order_relaxed), name);
        temporary = folder;
        temporary.add(name);
        if (!temporary.ok) return -1;
        // 0666 so that the process umask decides, as for any new file.
        const int fd = ::open(temporary.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A save killed before its rename leaves its temporary behind; the next
// save of the same target removes it. Only when its writer is certainly
// gone: no process of that pid exists here, and the file has not been
// touched for kAbandonedAfterSec.
void removeAbandonedTemporaries(const Path& folder, const char* tag) noexcept
{
    DIR* dir = ::opendir(folder.length == 0 ? "." : folder.text);
    if (dir == nullptr) return;
    const time_t now = ::time(nullptr);
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir))
    {
        const auto owner = static_cast<pid_t>(temporaryOwner(entry->d_name, tag, INT_MAX));
        if (owner == 0 || owner == self) continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue; // alive, or not ours to judge
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || now - info.st_mtime < kAbandonedAfterSec) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void syncFolder(const Path& folder) noexcept
{
    const int fd =
        ::open(folder.length == 0 ? "." : folder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // the rename itself is done; this only hastens it to disk
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(RenameFunction rename) noexcept
    : renameFile_(rename != nullptr ? rename : &std::rename)
{
}

bool AtomicFile::write(const char* path, std::span<const std::uint8_t> bytes) const noexcept
{
    if (path == nullptr || path[0] == '\0') return false;

    Path target;
    struct stat existing;
    bool exists = false;
    if (::lstat(path, &existing) == 0)
    {
        exists = true;
        if (S_ISLNK(existing.st_mode))
        {
            // Replace the file the link points at, not the link.
            char resolved[PATH_MAX];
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

    Path folder;
    const char* name = target.text;
    if (const char* slash = std::strrchr(target.text, '/'))
    {
        folder.add(target.text, static_cast<std::size_t>(slash - target.text) + 1);
        name = slash + 1;
    }
    char tag[kTemporaryTagSize];
    temporaryTag(name, tag);
    removeAbandonedTemporaries(folder, tag);

    Path temporary;
    const int fd = createTemporary(folder, tag, temporary);
    if (fd < 0) return false;

    bool ok = writeFully(fd, bytes.data(), bytes.size());
    if (ok && exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = renameFile_(temporary.text, target.text) == 0;
    if (!ok)
    {
        ::unlink(temporary.text);
        return false;
    }
    syncFolder(folder);
    return true;
}
