#define _FILE_OFFSET_BITS 64

#include "platform/AtomicFile.h"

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

// Fixed-size text that refuses to be cut: an append that does not fit
// leaves it marked as failed.
struct PathText
{
    char text[PATH_MAX] = {};
    std::size_t length = 0;
    bool ok = true;

    PathText& add(const char* part, std::size_t count) noexcept
    {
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
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// The temporaries of one target are named ".zyl-<tag>-<pid>-<serial>.tmp":
// the tag (a hash of the target's file name) tells whose they are, the pid
// which process writes them. The short name fits any folder that holds the
// target, however long the target's own name.
constexpr char kTemporaryPrefix[] = ".zyl-";
constexpr char kTemporarySuffix[] = ".tmp";

// 64-bit FNV-1a of the target's file name, as 16 hex digits.
void temporaryTag(const char* name, char (&tag)[17]) noexcept
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char* c = name; *c != '\0'; ++c)
    {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 0x100000001b3ULL;
    }
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i, hash >>= 4)
        tag[i] = kDigits[hash & 0xf];
    tag[16] = '\0';
}

// Opens a fresh temporary beside the target.
int createTemporary(const PathText& folder, const char* tag, PathText& temporary) noexcept
{
    static std::atomic<unsigned long> serial{0};
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        temporary = folder;
        temporary.add(kTemporaryPrefix)
            .add(tag)
            .add("-")
            .add(static_cast<unsigned long>(::getpid()))
            .add("-")
            .add(serial.fetch_add(1, std::memory_order_relaxed))
            .add(kTemporarySuffix);
        if (!temporary.ok) return -1;
        // 0666 so that the process umask decides, as for any new file.
        const int fd = ::open(temporary.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Reads the decimal digits at text up to `stop`; false when there are none,
// too many, or something else comes first.
bool readNumber(const char*& text, char stop, unsigned long& number) noexcept
{
    const char* start = text;
    number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        if (text - start >= 19) return false;
        number = number * 10 + static_cast<unsigned long>(*text - '0');
    }
    return text != start && *text == stop;
}

// The pid of the process that wrote a temporary of this target, or 0 when
// the name is not one of ours for it.
pid_t ownerOf(const char* name, const char* tag) noexcept
{
    const std::size_t prefixLength = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefixLength) != 0) return 0;
    name += prefixLength;
    if (std::strncmp(name, tag, 16) != 0 || name[16] != '-') return 0;
    name += 17;
    unsigned long pid = 0, serial = 0;
    if (!readNumber(name, '-', pid) || pid == 0 || pid > INT_MAX) return 0;
    ++name;
    if (!readNumber(name, '.', serial) || std::strcmp(name, kTemporarySuffix) != 0) return 0;
    return static_cast<pid_t>(pid);
}

// A save killed before its rename leaves its temporary behind; the next
// save of the same target removes it. Only when its writer is certainly
// gone: no process of that pid exists here, and the file has not been
// touched for a while (a process on another machine sharing the folder, or
// in another pid namespace, looks dead from here but writes within seconds).
constexpr long kAbandonedAfterSec = 60;

void removeAbandonedTemporaries(const PathText& folder, const char* tag) noexcept
{
    DIR* dir = ::opendir(folder.length == 0 ? "." : folder.text);
    if (dir == nullptr) return;
    const time_t now = ::time(nullptr);
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir))
    {
        const pid_t owner = ownerOf(entry->d_name, tag);
        if (owner == 0 || owner == self) continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue; // alive, or not ours to judge
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || now - info.st_mtime < kAbandonedAfterSec) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void syncFolder(const PathText& folder) noexcept
{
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
    const char* name = target.text;
    if (const char* slash = std::strrchr(target.text, '/'))
    {
        folder.add(target.text, static_cast<std::size_t>(slash - target.text) + 1);
        name = slash + 1;
    }
    char tag[17];
    temporaryTag(name, tag);
    removeAbandonedTemporaries(folder, tag);

    PathText temporary;
    const int fd = createTemporary(folder, tag, temporary);
    if (fd < 0) return false;

    bool ok = writeFully(fd, bytes.data(), bytes.size());
    if (ok && exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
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
