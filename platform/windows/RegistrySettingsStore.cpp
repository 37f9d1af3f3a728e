/*
 * Keeps settings as named values of one registry key, converting names and texts between UTF-8 and
 * UTF-16. Each call opens the key through OpenKey with only the access it needs and closes it on
 * return. Reads fail when the key is missing, while writeValue creates it. readValue asks for the
 * size, allocates and reads, retrying when the value changes in between.
 */
#include "platform/windows/RegistrySettingsStore.h"

#include "platform/windows/WideText.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace
{

// Value names are short; registry names may be up to 16383 characters.
constexpr std::size_t kMaxNameUnits = 256;

struct ValueName
{
    // Holds the name with its terminator in at most 256 units; ok is false for a null or empty
    // name or one that does not fit.
    wchar_t text[kMaxNameUnits] = {};
    bool ok = false;

    explicit ValueName(const char* name) noexcept
        : ok(name != nullptr && name[0] != '\0' && toWide(name, text, kMaxNameUnits))
    {
    }
};

class OpenKey
{
  public:
    OpenKey(HKEY root, const wchar_t* path, REGSAM access) noexcept
        : status_(RegOpenKeyExW(root, path, 0, access, &key_))
    {
    }
    // Creates the key (and the keys above it) when it is missing.
    OpenKey(HKEY root, const wchar_t* path) noexcept
        : status_(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                  nullptr, &key_, nullptr))
    {
    }
    ~OpenKey()
    {
        // Only a key that opened is closed.
        if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool isOpen() const noexcept { return status_ == ERROR_SUCCESS; }
    HKEY get() const noexcept { return key_; }
    LONG error() const noexcept { return status_; }

  private:
    // Declared before status_, so the nullptr default is in place before the open call writes it.
    HKEY key_ = nullptr;
    LONG status_;
};

// Reads a whole value of the given type, at most maxBytes long. Another
// writer may change the value between asking for its size and reading it;
// a few attempts settle that.
bool readValue(const OpenKey& key, const ValueName& name, DWORD wantedType, std::size_t maxBytes,
               ByteBuffer& out) noexcept
{
    out.clear();
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        DWORD type = REG_NONE;
        DWORD size = 0;
        if (RegQueryValueExW(key.get(), name.text, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return false;
        // Type and size are checked before allocating, so a wrong-typed or oversized value is
        // refused without a buffer.
        if (type != wantedType || size > maxBytes) return false;
        ByteBuffer buffer;
        if (!buffer.allocate(size)) return false;
        DWORD got = size;
        const LONG status =
            RegQueryValueExW(key.get(), name.text, nullptr, &type, buffer.data(), &got);
        // ERROR_MORE_DATA or a different byte count means the value changed after its size was
        // taken; the loop starts over with the new size, up to four times, then fails.
        if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && got != size)) continue;
        // The type is checked again, since the value may have been rewritten with another type in
        // between.
        if (status != ERROR_SUCCESS || type != wantedType) return false;
        out = std::move(buffer);
        return true;
    }
    return false;
}

} // namespace

bool RegistrySettingsStore::readBinary(const char* name, std::size_t maxBytes,
                                       ByteBuffer& out) noexcept
{
    out.clear();
    const ValueName wideName(name);
    if (!wideName.ok) return false;
    const OpenKey key(root_, keyPath_, KEY_QUERY_VALUE);
    return key.isOpen() && readValue(key, wideName, REG_BINARY, maxBytes, out);
}

bool RegistrySettingsStore::writeBinary(const char* name,
                                        std::span<const std::uint8_t> bytes) noexcept
{
    return writeValue(name, REG_BINARY, bytes.data(), bytes.size());
}

bool RegistrySettingsStore::readString(const char* name, char* text, std::size_t capacity) noexcept
{
    if (text == nullptr || capacity == 0) return false;
    text[0] = '\0';
    const ValueName wideName(name);
    if (!wideName.ok) return false;
    const OpenKey key(root_, keyPath_, KEY_QUERY_VALUE);
    if (!key.isOpen()) return false;
    // Every UTF-16 unit becomes at least one UTF-8 byte: a text that fits
    // has at most capacity - 1 units, plus its terminator.
    const std::size_t maxUnits =
        capacity > SIZE_MAX / sizeof(wchar_t) - 1 ? SIZE_MAX / sizeof(wchar_t) - 1 : capacity;
    ByteBuffer value;
    // The byte limit is maxUnits units plus one byte for an odd trailing byte, e.g. capacity 10
    // accepts up to 21 bytes; the clamp above keeps this product from overflowing.
    if (!readValue(key, wideName, REG_SZ, maxUnits * sizeof(wchar_t) + 1, value)) return false;

    // The value's bytes need not be aligned for wchar_t: copy units out.
    const std::size_t units = value.size() / sizeof(wchar_t);
    std::size_t length = 0;
    // Scanning stops at the first NUL, or at the end for a value stored without one.
    while (length < units)
    {
        wchar_t unit;
        std::memcpy(&unit, value.data() + length * sizeof(wchar_t), sizeof unit);
        if (unit == L'\0') break;
        ++length;
    }
    // An aligned copy of just the text is made because toUtf8 reads whole wchar_t units.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[length + 1]);
    if (!wide) return false;
    std::memcpy(wide.get(), value.data(), length * sizeof(wchar_t));
    wide[length] = L'\0';
    // toUtf8 fails and leaves text empty when the UTF-8 form does not fit capacity.
    return toUtf8(wide.get(), length, text, capacity);
}

bool RegistrySettingsStore::writeString(const char* name, const char* text) noexcept
{
    ByteBuffer wide;
    std::size_t units = 0;
    if (!toWide(text, wide, units)) return false;
    // unitCount includes the terminator, so the REG_SZ is stored with its NUL.
    return writeValue(name, REG_SZ, wide.data(), units * sizeof(wchar_t));
}

bool RegistrySettingsStore::erase(const char* name) noexcept
{
    const ValueName wideName(name);
    if (!wideName.ok) return false;
    const OpenKey key(root_, keyPath_, KEY_SET_VALUE);
    // A missing key counts as erased, as does a missing value.
    if (!key.isOpen()) return key.error() == ERROR_FILE_NOT_FOUND;
    const LONG status = RegDeleteValueW(key.get(), wideName.text);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool RegistrySettingsStore::writeValue(const char* name, DWORD type, const void* bytes,
                                       std::size_t size) noexcept
{
    const ValueName wideName(name);
    // A size above MAXDWORD is refused because RegSetValueExW takes a DWORD length.
    if (!wideName.ok || (bytes == nullptr && size != 0) || size > MAXDWORD) return false;
    const OpenKey key(root_, keyPath_);
    if (!key.isOpen()) return false;
    return RegSetValueExW(key.get(), wideName.text, 0, type, static_cast<const BYTE*>(bytes),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

std::unique_ptr<SettingsStore> createUserSettingsStore() noexcept
{
    return std::unique_ptr<SettingsStore>(new (std::nothrow) RegistrySettingsStore());
}
