#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

// Fixed-size path text that refuses to be cut: an append that does not fit
// leaves it marked as failed. Capacity counts bytes, the terminator included;
// each system picks the largest path it accepts.
template <std::size_t Capacity> struct PathText
{
    char text[Capacity] = {};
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
