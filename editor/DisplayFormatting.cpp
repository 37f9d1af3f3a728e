/*
 * Each callback clamps its value with unit, maps it through a curve or a word table, and prints
 * into the caller's buffer with snprintf, so output is cut off at kTextBytes. frequency and word
 * are the shared printers for the filter and word callbacks. Every callback returns true.
 */
#include "editor/DisplayFormatting.h"

#include "parameters/ParameterText.h"
#include "parameters/ValueCurves.h"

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
    // NaN is caught first because it fails both comparisons below and would otherwise pass through
    // unclamped.
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// A filter frequency: "Off" with a blank unit for 0, Hz below 1 kHz, kHz
// above.
void frequency(float hz, char text[kTextBytes])
{
    // Only an exact 0 reads Off. For example, 999.6 Hz still prints "1000 Hz" under %.0f, while
    // 1000 Hz itself prints "1.00 kHz".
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

// The curves are the parameters' own (parameters/ValueCurves.h), rounded to
// float as the texts have always shown them; the words are the parameter
// texts' (parameters/ParameterText.h).

bool speedText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    const float rps = static_cast<float>(curve::speedRevPerSec(unit(value)));
    std::snprintf(text, kTextBytes, "%.2f Hz", rps);
    return true;
}

bool inertiaText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    const float sec = static_cast<float>(curve::timeSec(unit(value)));
    // The unit switches at exactly 1000 ms: 0.5 s prints "500 ms" and 2 s prints "2.0 s".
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
    // The text shows the part beyond the 0.35 m the microphone can never
    // come closer than.
    const float metres = static_cast<float>(curve::distanceMetres(unit(value)));
    const float beyond = static_cast<float>(static_cast<double>(metres) - 0.35);
    const bool wholeMetres = metres - 0.35f >= 1.0f;
    char number[64]; // the longest float in "%.2f" needs 43
    // Worked cases: 0.85 m leaves 0.5 and prints "50 cm"; 2.35 m leaves 2.0 and prints "2.00 m";
    // anything under 0.35 m prints "0 cm".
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
    frequency(static_cast<float>(curve::hornHighPassHz(unit(value))), text);
    return true;
}

bool drumLowPassText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    frequency(static_cast<float>(curve::drumLowPassHz(unit(value))), text);
    return true;
}

bool levelText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    const float gain = static_cast<float>(curve::level(unit(value)));
    // A gain of 0 or below cannot go through log10, so it prints "-oo dB". A gain of 0.5 prints
    // "-6.0 dB".
    if (gain > 0.0f)
        std::snprintf(text, kTextBytes, "%.1f dB", 20.0f * std::log10(gain));
    else
        std::snprintf(text, kTextBytes, "-oo dB");
    return true;
}

bool eqText(float value, char text[kTextBytes], void*)
{
    std::snprintf(text, kTextBytes, "%.1f dB", curve::decibels(unit(value)));
    return true;
}

bool setupText1(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // steppedPosition picks the row of kSetupWords; this display reads column 0, and setupText2
    // reads column 1 of the same row.
    word(param::kSetupWords[curve::steppedPosition(unit(value), kSetupPositions)][0], text);
    return true;
}

bool setupText2(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    word(param::kSetupWords[curve::steppedPosition(unit(value), kSetupPositions)][1], text);
    return true;
}

bool ampTypeText(float value, char text[kTextBytes], void* userData)
{
    if (userData == nullptr) return true;
    // The stepped position is taken over param::kAmpTypeCount steps and indexes kAmpTypeNames
    // directly.
    word(param::kAmpTypeNames[curve::steppedPosition(unit(value), param::kAmpTypeCount)], text);
    return true;
}

bool driveText(float value, char text[kTextBytes], void*)
{
    // The mapping is linear over 40 dB: 0 gives -20.0 dB, 0.5 gives 0.0 dB and 1 gives 20.0 dB.
    std::snprintf(text, kTextBytes, "%.1f dB", unit(value) * 40.0f - 20.0f);
    return true;
}

bool roomSizeText(float value, char text[kTextBytes], void*)
{
    // Adds 1 so the first of the five positions reads "1".
    std::snprintf(text, kTextBytes, "%d", curve::steppedPosition(unit(value), 5) + 1);
    return true;
}

bool colorText(float value, char text[kTextBytes], void*)
{
    // %% prints a literal percent sign, so 0.25 gives "25.0 %".
    std::snprintf(text, kTextBytes, "%.1f %%", unit(value) * 100.0f);
    return true;
}

} // namespace display
