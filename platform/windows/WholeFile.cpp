#include "platform/WholeFile.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <cstdint>
#include <utility>

namespace
{

class FileHandle
{
  public:
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~FileHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const noexcept { return handle_; }

  private:
    HANDLE handle_;
};

// Bytes actually read; -1 on an error.
long long readFully(HANDLE file, std::uint8_t* into, std::size_t wanted) noexcept
{
    constexpr std::size_t kMaxChunk = 1u << 30; // ReadFile counts in DWORD
    std::size_t done = 0;
    while (done < wanted)
    {
        const std::size_t chunk = wanted - done < kMaxChunk ? wanted - done : kMaxChunk;
        DWORD got = 0;
        if (!ReadFile(file, into + done, static_cast<DWORD>(chunk), &got, nullptr)) return -1;
        if (got == 0) break;
        done += got;
    }
    return static_cast<long long>(done);
}

} // namespace

bool readWholeFile(const char* path, std::size_t maxBytes, ByteBuffer& out) noexcept
{
    out.clear();
    if (path == nullptr || path[0] == '\0') return false;
    WidePath widePath;
    if (!toWide(path, widePath.text, WidePath::kCapacity)) return false;
    // Others may keep reading, writing or replacing the file meanwhile; a
    // change of size is caught below.
    const FileHandle file(CreateFileW(widePath.text, GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    // Disk files only: not a pipe, console or device opened by name.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return false;

    LARGE_INTEGER fileSize;
    if (!GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart < 0) return false;
    if (static_cast<std::uint64_t>(fileSize.QuadPart) > maxBytes) return false;
    const auto size = static_cast<std::size_t>(fileSize.QuadPart);

    ByteBuffer buffer;
    if (!buffer.allocate(size)) return false;
    if (readFully(file.get(), buffer.data(), size) != static_cast<long long>(size)) return false;
    // One more byte means the file grew after the size was taken.
    std::uint8_t extra;
    if (readFully(file.get(), &extra, 1) != 0) return false;
    out = std::move(buffer);
    return true;
}
