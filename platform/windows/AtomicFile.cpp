/*
 * Saves a file by writing a fresh temporary beside the target, flushing it and renaming it over
 * the target. write first settles the real target, following a reparse point to its final file and
 * refusing folders, devices, read-only files and files it cannot open for writing. It then deletes
 * abandoned temporaries of earlier saves with the same tag, creates a uniquely named temporary,
 * writes and flushes it, and hands it to the rename function. On any failure after the temporary
 * exists, that temporary is deleted. A null rename function at construction selects moveReplacing.
 */
#include "platform/AtomicFile.h"

#include "platform/PathText.h"
#include "platform/TemporaryName.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace
{

// UTF-8 text of any path the wide calls accept.
using Path = PathText<WidePath::kCapacity * 3>;

class FileHandle
{
  public:
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const noexcept { return handle_; }
    bool isOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    // write treats a failed close as a failed save, so close is callable before the destructor and
    // reports CloseHandle's result; a second call returns true.
    bool close() noexcept
    {
        if (handle_ == INVALID_HANDLE_VALUE) return true;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

// The rename of the last step: replaces the target in one step and returns
// only once the move is on disk.
int moveReplacing(const char* from, const char* to)
{
    WidePath wideFrom;
    WidePath wideTo;
    // A path that does not convert or does not fit WidePath fails like a failed move, with -1.
    if (!toWide(from, wideFrom.text, WidePath::kCapacity) ||
        !toWide(to, wideTo.text, WidePath::kCapacity))
        return -1;
    return MoveFileExW(wideFrom.text, wideTo.text,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : -1;
}

bool writeFully(HANDLE file, const std::uint8_t* bytes, std::size_t size) noexcept
{
    // Each call writes at most 1 GiB so the count fits a DWORD; a 3 GiB buffer goes out in three
    // calls.
    constexpr std::size_t kMaxChunk = 1u << 30; // WriteFile counts in DWORD
    std::size_t done = 0;
    while (done < size)
    {
        const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
        DWORD put = 0;
        // A call that reports zero bytes written counts as a failure, so the loop cannot repeat
        // without progress.
        if (!WriteFile(file, bytes + done, static_cast<DWORD>(chunk), &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

// The file a link or junction leads to, as a path the calls here accept.
bool finalPath(const wchar_t* path, Path& target) noexcept
{
    // No access rights and backup semantics let the handle open folders and files the process
    // cannot read; the open follows links to the final object.
    const FileHandle file(CreateFileW(path, 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.isOpen()) return false;
    WidePath resolved;
    const DWORD units = GetFinalPathNameByHandleW(file.get(), resolved.text, WidePath::kCapacity,
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A result at or above the capacity is the size needed, not a path, so it fails.
    if (units == 0 || units >= WidePath::kCapacity) return false;
    char utf8[sizeof target.text];
    if (!toUtf8(resolved.text, units, utf8, sizeof utf8)) return false;
    // target.ok turns false when the UTF-8 text overflows the Path.
    target.add(utf8);
    return target.ok;
}

// Opens a fresh temporary beside the target.
HANDLE createTemporary(const Path& folder, const char* tag, Path& temporary) noexcept
{
    // The counter is shared by every save in the process, so two threads saving the same target
    // get different names; CREATE_NEW still refuses a name already on disk.
    static std::atomic<unsigned long> serial{0};
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        char name[kTemporaryNameSize];
        temporaryName(tag, static_cast<unsigned long>(GetCurrentProcessId()),
                      serial.fetch_add(1, std::memory_order_relaxed), name);
        temporary = folder;
        temporary.add(name);
        WidePath wide;
        if (!temporary.ok || !toWide(temporary.text, wide.text, WidePath::kCapacity))
            return INVALID_HANDLE_VALUE;
        const HANDLE file = CreateFileW(wide.text, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name collision retries; a success or any other error returns at once. After 16
        // collisions the save gives up.
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool processExists(DWORD pid) noexcept
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // When OpenProcess fails, only ERROR_INVALID_PARAMETER counts as no such process; access
    // denied and other errors count as running, so that file is kept.
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // A process that opens but no longer reports STILL_ACTIVE has exited and counts as gone.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// A save killed before its rename leaves its temporary behind; the next
// save of the same target removes it. Only when its writer is certainly
// gone: no process of that pid runs here, and the file has not been written
// for kAbandonedAfterSec (file times count in 100 ns).
constexpr ULONGLONG kAbandonedAfter100ns = kAbandonedAfterSec * 10000000ULL;

void removeAbandonedTemporaries(const Path& folder, const char* tag) noexcept
{
    Path pattern = folder;
    // Matches every temporary name made with this tag; with an empty folder the search runs in the
    // current folder.
    pattern.add(kTemporaryPrefix).add(tag).add("-*").add(kTemporarySuffix);
    WidePath widePattern;
    if (!pattern.ok || !toWide(pattern.text, widePattern.text, WidePath::kCapacity)) return;
    WidePath wideFolder;
    if (!toWide(folder.text, wideFolder.text, WidePath::kCapacity)) return;
    const std::size_t folderUnits = std::wcslen(wideFolder.text);

    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(widePattern.text, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& time)
    { return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    const DWORD self = GetCurrentProcessId();
    do
    {
        // The search pattern may also match a short 8.3 alias, so the long
        // name is checked here.
        const auto owner = static_cast<DWORD>(temporaryOwner(found.cFileName, tag, MAXDWORD));
        // Owner 0, this process's own pid and any live pid are skipped; the own pid because
        // another thread here may be writing that file.
        if (owner == 0 || owner == self || processExists(owner)) continue;
        // Folders and reparse points with a matching name are never deleted.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0)
            continue;
        // Age is the system time, taken once before the scan, minus the last write time, both in
        // 100 ns ticks.
        if (ticks(nowTime) - ticks(found.ftLastWriteTime) < kAbandonedAfter100ns) continue;
        WidePath path;
        const std::size_t nameUnits = std::wcslen(found.cFileName);
        // cFileName holds only the name, so the full path is rebuilt from the wide folder; a path
        // that would not fit with its terminator is skipped.
        if (folderUnits + nameUnits + 1 > WidePath::kCapacity) continue;
        std::wmemcpy(path.text, wideFolder.text, folderUnits);
        std::wmemcpy(path.text + folderUnits, found.cFileName, nameUnits + 1);
        // A failed delete is ignored and the scan goes on.
        DeleteFileW(path.text);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void removeFile(const char* path) noexcept
{
    WidePath wide;
    if (toWide(path, wide.text, WidePath::kCapacity)) DeleteFileW(wide.text);
}

} // namespace

AtomicFile::AtomicFile(RenameFunction renameFile) noexcept
    : renameFile_(renameFile != nullptr ? renameFile : &moveReplacing)
{
}

bool AtomicFile::write(const char* path, std::span<const std::uint8_t> bytes) const noexcept
{
    if (path == nullptr || path[0] == '\0') return false;
    WidePath widePath;
    if (!toWide(path, widePath.text, WidePath::kCapacity)) return false;

    Path target;
    // An existing path is checked before anything is written; for a missing one only
    // file-not-found or path-not-found lets the save go on, so access and other errors stop it.
    const DWORD attributes = GetFileAttributesW(widePath.text);
    if (attributes != INVALID_FILE_ATTRIBUTES)
    {
        // Replace the file a link points at, not the link.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        {
            if (!finalPath(widePath.text, target)) return false;
        }
        else
            target.add(path);
        WidePath wideTarget;
        if (!target.ok || !toWide(target.text, wideTarget.text, WidePath::kCapacity)) return false;
        const DWORD targetAttributes = GetFileAttributesW(wideTarget.text);
        // Folders, devices and read-only files are refused, as is a file
        // this process may not open for writing.
        if (targetAttributes == INVALID_FILE_ATTRIBUTES ||
            (targetAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) != 0)
            return false;
        // Opening for writing with every sharing mode confirms the target is writable now; the
        // handle closes at the end of this block.
        const FileHandle probe(CreateFileW(wideTarget.text, GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.isOpen()) return false;
    }
    else
    {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        target.add(path);
    }
    if (!target.ok) return false;

    Path folder;
    const char* cut = nullptr;
    // The folder is everything through the last '\\' or '/', e.g. "C:\\data\\a.bin" gives
    // "C:\\data\\"; without a separator it stays empty.
    for (const char* c = target.text; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/') cut = c;
    if (cut != nullptr) folder.add(target.text, static_cast<std::size_t>(cut - target.text) + 1);

    char tag[kTemporaryTagSize];
    // The tag is made from the file name part alone.
    temporaryTag(target.text + folder.length, tag);
    removeAbandonedTemporaries(folder, tag);

    Path temporary;
    FileHandle file(createTemporary(folder, tag, temporary));
    if (!file.isOpen()) return false;

    bool ok = writeFully(file.get(), bytes.data(), bytes.size());
    // Each step runs only if the one before succeeded, except close, which always runs; the data
    // is flushed before the target is replaced.
    if (ok) ok = FlushFileBuffers(file.get()) != 0;
    if (!file.close()) ok = false;
    // The rename function answers 0 on success, as moveReplacing does.
    if (ok) ok = renameFile_(temporary.text, target.text) == 0;
    if (!ok)
    {
        // The temporary is deleted on any failure, and the delete's own result is ignored.
        removeFile(temporary.text);
        return false;
    }
    return true;
}
