#include "editor/DisplayFormatting.h"

#include <cmath>
#include <cstdio>

namespace display
{
namespace
{

// Hosts and presets can hand any float to a display: keep the formulas
// inside the range they were made for.
float unit(float v)
{
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Stepped settings decode as trunc(v * (positions - 1) + 0.5).
int position(float v, int positions)
{
    return static_cast<int>(v * static_cast<float>(positions - 1) + 0.5f);
}

// A filter frequency: "Off" with a blank unit for 0, Hz below 1 kHz, kHz
// above.
void frequency(float hz, char text[kTextBytes])
{
    if (hz == 0.0f)
        std::snprintf(text, kTextBytes, "Off  ");
    else if (hz < 1000.0f)
        std::snprintf(text, kTextBytes, "%.0f Hz", hz);
    else
        std::snprintf(text, kTextBytes, "%.2f kHz", hz * 0.001f);
}

void word(const char* w, char text[kTextBytes])
{
    std::snprintf(text, kTextBytes, "%s", w);
}

} // namespace

bool speedText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // Speed line: 0..10 revolutions per second.
    std::snprintf(text, kTextBytes, "%.2f Hz", unit(value) * 10.0f);
    return true;
}

bool inertiaText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // Time curve 0.1 * 100^v seconds, with the constant in single precision
    // as the parameter mapping uses it.
    const float sec = static_cast<float>(std::pow(100.0, static_cast<double>(unit(value))) *
                                         static_cast<double>(0.1f));
    const float ms = sec * 1000.0f;
    if (ms >= 1000.0f)
        std::snprintf(text, kTextBytes, "%.1f s", ms * 0.001f);
    else
        std::snprintf(text, kTextBytes, "%.0f ms", ms);
    return true;
}

bool distanceText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // Distance line 0.35..1.65 m; the text shows the part beyond the 0.35 m
    // the microphone can never come closer than.
    const float metres = static_cast<float>(static_cast<double>(unit(value)) * 1.3 + 0.35);
    const float beyond = static_cast<float>(static_cast<double>(metres) - 0.35);
    const bool wholeMetres = metres - 0.35f >= 1.0f;
    char number[64]; // the longest float in "%.2f" needs 43
    if (beyond < 0.0f)
        std::snprintf(number, sizeof number, "%.0f", 0.0);
    else if (beyond < 1.0f)
        std::snprintf(number, sizeof number, "%.0f", beyond * 100.0f);
    else
        std::snprintf(number, sizeof number, "%.2f", beyond);
    std::snprintf(text, kTextBytes, "%s %s", number, wholeMetres ? "m" : "cm");
    return true;
}

bool hornHighPassText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // The lowest hundredth of the knob switches the filter off; above it
    // the curve runs from about 20 Hz to 1 kHz.
    const double v = unit(value);
    const double hz = v >= 0.01 ? std::exp(2.966 * v) * 53.33 - 34.94 : 0.0;
    frequency(static_cast<float>(hz), text);
    return true;
}

bool drumLowPassText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // Frequency curve 200 Hz * 100^v; the very top of the knob is "off".
    const float v = unit(value);
    const float hz = v == 1.0f ? 0.0f : std::pow(100.0f, v) * 200.0f;
    frequency(hz, text);
    return true;
}

bool levelText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // Level curve: gain 0 at v = 0, 1 at v = 0.5, about 4 at v = 1.
    const double v = unit(value);
    const float gain = static_cast<float>(std::exp(2.185 * v) * 0.5048 - 0.5048);
    if (gain > 0.0f)
        std::snprintf(text, kTextBytes, "%.1f dB", 20.0f * std::log10(gain));
    else
        std::snprintf(text, kTextBytes, "-oo dB");
    return true;
}

bool eqText(float value, char text[kTextBytes], void*)
{
    std::snprintf(text, kTextBytes, "%.1f dB", unit(value) * 24.0f - 12.0f);
    return true;
}

bool setupText1(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    static const char* const kFirstWord[] = {"Amp", "Front", "Front", "Front", "Opposite", "Mono"};
    word(kFirstWord[position(unit(value), 6)], text);
    return true;
}

bool setupText2(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    static const char* const kSecondWord[] = {"Only", "Side", "Diagonal", "Rear", "Diagonal", ""};
    word(kSecondWord[position(unit(value), 6)], text);
    return true;
}

bool ampTypeText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    static const char* const kTypes[] = {"Thru", "Tube", "Solid"};
    word(kTypes[position(unit(value), 3)], text);
    return true;
}

bool driveText(float value, char text[kTextBytes], void*)
{
    std::snprintf(text, kTextBytes, "%.1f dB", unit(value) * 40.0f - 20.0f);
    return true;
}

bool roomSizeText(float value, char text[kTextBytes], void*)
{
    std::snprintf(text, kTextBytes, "%d", position(unit(value), 5) + 1);
    return true;
}

bool colorText(float value, char text[kTextBytes], void*)
{
    std::snprintf(text, kTextBytes, "%.1f %%", unit(value) * 100.0f);
    return true;
}

} // namespace display
