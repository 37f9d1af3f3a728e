/*
 * Adds type identification and the conversion of premultiplied image pixels back to plain colours.
 */
#include "gui/COffscreenContext.h"

#include <cstring>

// The image and its drawing are the system's: gui/linux/COffscreenContext.cpp
// (cairo) and gui/windows/COffscreenContext.cpp (GDI+).

bool COffscreenContext::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "COffscreenContext") == 0) ||
           CDrawContext::isTypeOf(className);
}

CColor COffscreenContext::fromPremultiplied(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    // A fully transparent pixel yields 0 rather than dividing by zero. Adding a/2 rounds to
    // nearest: with a = 128 and c = 64, (64·255 + 64) / 128 = 128.
    auto unpremultiply = [a](uint32_t c) -> uint8_t
    { return a ? static_cast<uint8_t>((c * 255 + a / 2) / a) : 0; };
    return CColor{unpremultiply((argb >> 16) & 0xff), unpremultiply((argb >> 8) & 0xff),
                  unpremultiply(argb & 0xff), static_cast<uint8_t>(a)};
}
