/*
 * Implements the UTF-8 and UTF-16 conversions with MultiByteToWideChar and WideCharToMultiByte,
 * both with the invalid-character flags so malformed input fails instead of being replaced.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

#include <climits>
#include <utility>

bool toWide(const char* utf8, wchar_t* wide, std::size_t capacity) noexcept
{
    if (wide == nullptr || capacity == 0) return false;
    wide[0] = L'\0';
    if (utf8 == nullptr) return false;
    // The API counts in int, so a larger capacity is clamped to INT_MAX.
    const int room = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
    // -1: the terminator is converted too and counted in the result.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide, room) > 0) return true;
    // Cleared again, since a failed call may have written part of the text.
    wide[0] = L'\0';
    return false;
}

bool toWide(const char* utf8, ByteBuffer& wide, std::size_t& unitCount) noexcept
{
    wide.clear();
    unitCount = 0;
    if (utf8 == nullptr) return false;
    // The first call only measures, terminator included; e.g. "ab" gives 3.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (units <= 0) return false;
    ByteBuffer buffer;
    if (!buffer.allocate(static_cast<std::size_t>(units) * sizeof(wchar_t))) return false;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1,
                            reinterpret_cast<wchar_t*>(buffer.data()), units) != units)
        return false;
    wide = std::move(buffer);
    unitCount = static_cast<std::size_t>(units);
    return true;
}

bool toUtf8(const wchar_t* wide, std::size_t units, char* utf8, std::size_t capacity) noexcept
{
    if (utf8 == nullptr || capacity == 0) return false;
    utf8[0] = '\0';
    if (units == 0) return true;
    // Room 0 would make the call measure instead of convert.
    if (wide == nullptr || units > INT_MAX || capacity == 1) return false;
    // One byte is held back for the terminator, because the input units carry none and the call
    // does not add one.
    const int room = capacity - 1 > INT_MAX ? INT_MAX : static_cast<int>(capacity - 1);
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide,
                                            static_cast<int>(units), utf8, room, nullptr, nullptr);
    if (written <= 0)
    {
        utf8[0] = '\0'; // a failed conversion may have written part of the text
        return false;
    }
    utf8[written] = '\0';
    return true;
}
