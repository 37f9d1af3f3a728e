#include "presets/PresetSlot.h"

#include <cstring>

void storePresetName(char (&slotName)[kPresetNameBytes], const char* text,
                     std::size_t maxBytes) noexcept
{
    // Built aside first: text may be this very slot's name.
    char stored[kPresetNameBytes] = {};
    if (text)
    {
        // Hand-rolled strnlen: text may be a 24-byte field without terminator.
        const std::size_t limit = maxBytes < kPresetNameBytes - 1 ? maxBytes : kPresetNameBytes - 1;
        std::size_t length = 0;
        while (length < limit && text[length] != '\0')
            ++length;
        std::memcpy(stored, text, length);
    }
    std::memcpy(slotName, stored, sizeof stored);
}
