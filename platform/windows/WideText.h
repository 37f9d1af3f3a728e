// Conversions between the UTF-8 texts of our own code and the UTF-16 texts
// of the Windows API. Both refuse invalid input and never cut a text: a
// result that does not fit leaves the output empty and answers false.
#pragma once

#include "platform/ByteBuffer.h"

#include <cstddef>

// utf8 (NUL-terminated) into wide[0 .. capacity) with its terminator.
bool toWide(const char* utf8, wchar_t* wide, std::size_t capacity) noexcept;

// utf8 into a buffer sized to fit, terminator included; unitCount receives
// the length in UTF-16 units with the terminator.
bool toWide(const char* utf8, ByteBuffer& wide, std::size_t& unitCount) noexcept;

// The first units of wide (which need no terminator) into
// utf8[0 .. capacity) with a terminator.
bool toUtf8(const wchar_t* wide, std::size_t units, char* utf8, std::size_t capacity) noexcept;

// Paths and names of the Windows calls here: wide, with terminator.
struct WidePath
{
    static constexpr std::size_t kCapacity = 2048;
    wchar_t text[kCapacity] = {};
};
