// Copying texts into host-owned buffers: the interface fixes only nominal
// lengths, so every copy is bounded and always terminated.
#pragma once

#include <cstddef>

// Copies at most maxChars characters of src to dst and terminates it: dst
// must hold maxChars + 1 bytes. A null src writes the empty text.
inline void copyVstString(char* dst, const char* src, std::size_t maxChars) noexcept
{
    std::size_t n = 0;
    if (src != nullptr)
        while (n < maxChars && src[n] != '\0')
        {
            dst[n] = src[n];
            ++n;
        }
    dst[n] = '\0';
}
