// Keeps each setting as one file in a per-user folder, looked up from XDG_CONFIG_HOME or HOME on
// every call. Names are limited to letters and digits, so each maps to exactly one file inside
// that folder. Reads go through readWholeFile with a size cap. Writes first create the folder
// chain and then replace the file through AtomicFile. Texts are stored as their bytes and rejected
// on read if they hold a NUL.
#define _FILE_OFFSET_BITS 64

#include "platform/linux/FileSettingsStore.h"

#include "platform/WholeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool isAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Value names become file names: letters and digits only, so that no name
// can reach outside the folder.
bool isValueName(const char* name)
{
    if (name == nullptr || name[0] == '\0') return false;
    for (const char* c = name; *c != '\0'; ++c)
    {
        const bool letterOrDigit =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

bool append(char* path, std::size_t capacity, std::size_t& length, const char* part)
{
    const std::size_t n = std::strlen(part);
    // Room is needed for the part plus its terminator: with capacity 8 and length 5, a 2-byte part
    // fits and a 3-byte part fails. The copy of n + 1 bytes keeps the path terminated.
    if (n >= capacity - length) return false;
    std::memcpy(path + length, part, n + 1);
    length += n;
    return true;
}

bool valuePath(const char* name, char (&path)[PATH_MAX])
{
    // An invalid name is refused before the environment is consulted, so no path is built from it.
    if (!isValueName(name) || !FileSettingsStore::folder(path, sizeof path)) return false;
    std::size_t length = std::strlen(path);
    return append(path, sizeof path, length, name);
}

// mkdir -p for a folder path ending in '/'; user-private, as configuration
// folders are meant to be.
bool makeFolders(char* folder)
{
    // The loop starts past the leading '/' so it never calls mkdir on an empty path. It cuts the
    // text at each '/' in turn, creating every ancestor before its child.
    for (char* p = folder + 1; *p != '\0'; ++p)
    {
        if (*p != '/') continue;
        *p = '\0';
        const bool made = ::mkdir(folder, 0700) == 0 || errno == EEXIST;
        *p = '/';
        if (!made) return false;
    }
    struct stat info;
    // EEXIST also covers a plain file of that name, so the finished path is checked to be a
    // folder.
    return ::stat(folder, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool FileSettingsStore::folder(char* path, std::size_t capacity) noexcept
{
    if (path == nullptr || capacity == 0) return false;
    // On failure the caller is left with an empty path, never a partial one.
    path[0] = '\0';
    std::size_t length = 0;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    bool ok;
    if (isAbsolute(configHome))
        ok = append(path, capacity, length, configHome);
    else
    {
        const char* home = std::getenv("HOME");
        ok = isAbsolute(home) && append(path, capacity, length, home) &&
             append(path, capacity, length, "/.config");
    }
    ok = ok && append(path, capacity, length, "/") &&
         append(path, capacity, length, kVendorFolder) && append(path, capacity, length, "/") &&
         append(path, capacity, length, kProductFolder) && append(path, capacity, length, "/");
    if (!ok) path[0] = '\0';
    return ok;
}

bool FileSettingsStore::readBinary(const char* name, std::size_t maxBytes, ByteBuffer& out) noexcept
{
    out.clear();
    char path[PATH_MAX];
    return valuePath(name, path) && readWholeFile(path, maxBytes, out);
}

bool FileSettingsStore::writeBinary(const char* name, std::span<const std::uint8_t> bytes) noexcept
{
    char path[PATH_MAX];
    if (!valuePath(name, path)) return false;
    char folderPath[PATH_MAX];
    // The folder must exist first, since AtomicFile creates its temporary beside the target and
    // makes no folders.
    if (!folder(folderPath, sizeof folderPath) || !makeFolders(folderPath)) return false;
    return writer_.write(path, bytes);
}

bool FileSettingsStore::readString(const char* name, char* text, std::size_t capacity) noexcept
{
    if (text == nullptr || capacity == 0) return false;
    text[0] = '\0';
    ByteBuffer value;
    // capacity - 1 keeps one byte for the terminator. A value of capacity bytes or more is refused
    // whole rather than cut.
    if (!readBinary(name, capacity - 1, value)) return false;
    // A NUL inside means the value is not a text.
    if (value.size() > 0 && std::memchr(value.data(), '\0', value.size()) != nullptr) return false;
    if (value.size() > 0) std::memcpy(text, value.data(), value.size());
    // An empty value reads as an empty text and answers true.
    text[value.size()] = '\0';
    return true;
}

bool FileSettingsStore::writeString(const char* name, const char* text) noexcept
{
    if (text == nullptr) return false;
    return writeBinary(name, {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)});
}

bool FileSettingsStore::erase(const char* name) noexcept
{
    char path[PATH_MAX];
    if (!valuePath(name, path)) return false;
    // A value that was never stored (ENOENT) counts as erased.
    return ::unlink(path) == 0 || errno == ENOENT;
}

#ifndef _WIN32
std::unique_ptr<SettingsStore> createUserSettingsStore() noexcept
{
    // With nothrow allocation, a memory shortage yields null instead of throwing.
    return std::unique_ptr<SettingsStore>(new (std::nothrow) FileSettingsStore());
}
#endif
