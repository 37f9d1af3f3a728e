#include "presets/Utf8Text.h"

#include <cstring>

namespace
{
bool isContinuation(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

// Bytes a sequence announces by its lead byte; 1 for ASCII and for bytes
// that cannot lead.
std::size_t sequenceLength(unsigned char lead)
{
    if ((lead & 0xE0u) == 0xC0u) return 2;
    if ((lead & 0xF0u) == 0xE0u) return 3;
    if ((lead & 0xF8u) == 0xF0u) return 4;
    return 1;
}

// A sequence has at most three continuation bytes.
constexpr int kMaxContinuations = 3;
} // namespace

std::size_t wholeCharacterLength(const char* text, std::size_t maxBytes) noexcept
{
    if (text == nullptr) return 0;
    std::size_t length = 0;
    while (length < maxBytes && text[length] != '\0')
        ++length;
    // Find the lead byte of the last character and see whether all of it fits.
    std::size_t start = length;
    for (int back = 0; start > 0 && back < kMaxContinuations &&
                       isContinuation(static_cast<unsigned char>(text[start - 1]));
         ++back)
        --start;
    if (start == 0) return length;
    const std::size_t leadAt = start - 1;
    const std::size_t need = sequenceLength(static_cast<unsigned char>(text[leadAt]));
    return need > 1 && leadAt + need > length ? leadAt : length;
}

std::size_t copyWholeCharacters(char* out, std::size_t capacity, const char* text,
                                std::size_t maxBytes) noexcept
{
    if (out == nullptr || capacity == 0) return 0;
    const std::size_t limit = maxBytes < capacity - 1 ? maxBytes : capacity - 1;
    const std::size_t length = wholeCharacterLength(text, limit);
    if (length > 0) std::memmove(out, text, length);
    out[length] = '\0';
    return length;
}
