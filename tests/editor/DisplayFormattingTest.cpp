// The value texts under the knobs, per callback, against the parameter
// curves they print.

#include "editor/DisplayFormatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using Callback = bool (*)(float, char*, void*);

// One row of the table: the callback under test, the normalized parameter value, and the exact
// text expected, trailing spaces included.
struct Case
{
    const char* name;
    Callback callback;
    float value;
    const char* text;
};

// The buffer is zero-filled, so a callback that writes nothing yields an empty string; the second
// test relies on this. The callback's return value is ignored.
std::string format(Callback callback, float value, void* userData)
{
    char text[display::kTextBytes] = {};
    callback(value, text, userData);
    return text;
}

// Used by the rows that expect NaN to read as the low end.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// 100^v * 0.1 s hits 999.6 ms at v = 1 + log10(9.996) / 2.
const float kJustUnderOneSecond = static_cast<float>(std::log10(9.996) / 2.0);

// The expected texts trace the curves. Inertia at 0.349485 gives 0.1 s times 100^0.349485, which
// is 0.1 s times 5, so "500 ms". Milliseconds switch to seconds at one second. Drum low-pass at
// 0.999 gives 200 Hz times 100^0.999, about 19908 Hz, so "19.91 kHz". At exactly 1 the drum
// low-pass shows "Off  ". The horn high-pass stays "Off  " up to and including 0.01f and shows 20
// Hz at 0.0101.
const Case kCases[] = {
    {"speed 0", display::speedText, 0.0f, "0.00 Hz"},
    {"speed 0.5", display::speedText, 0.5f, "5.00 Hz"},
    {"speed 1", display::speedText, 1.0f, "10.00 Hz"},
    {"inertia 0", display::inertiaText, 0.0f, "100 ms"},
    {"inertia half second", display::inertiaText, 0.349485f, "500 ms"},
    {"inertia 999.6 ms rounds up", display::inertiaText, kJustUnderOneSecond, "1000 ms"},
    {"inertia 0.5", display::inertiaText, 0.5f, "1.0 s"},
    {"inertia 1", display::inertiaText, 1.0f, "10.0 s"},
    {"distance 0", display::distanceText, 0.0f, "0 cm"},
    {"distance 0.5", display::distanceText, 0.5f, "65 cm"},
    {"distance 1", display::distanceText, 1.0f, "1.30 m"},
    {"horn high-pass 0", display::hornHighPassText, 0.0f, "Off  "},
    {"horn high-pass 0.009", display::hornHighPassText, 0.009f, "Off  "},
    {"horn high-pass 0.01 in single precision", display::hornHighPassText, 0.01f, "Off  "},
    {"horn high-pass 0.0101", display::hornHighPassText, 0.0101f, "20 Hz"},
    {"horn high-pass 0.5", display::hornHighPassText, 0.5f, "200 Hz"},
    {"horn high-pass 1", display::hornHighPassText, 1.0f, "1.00 kHz"},
    {"drum low-pass 0", display::drumLowPassText, 0.0f, "200 Hz"},
    {"drum low-pass 0.5", display::drumLowPassText, 0.5f, "2.00 kHz"},
    {"drum low-pass 0.999", display::drumLowPassText, 0.999f, "19.91 kHz"},
    {"drum low-pass 0.99999", display::drumLowPassText, 0.99999f, "20.00 kHz"},
    {"drum low-pass 1", display::drumLowPassText, 1.0f, "Off  "},
    {"level 0", display::levelText, 0.0f, "-oo dB"},
    {"level 0.1", display::levelText, 0.1f, "-18.2 dB"},
    {"level 0.5", display::levelText, 0.5f, "0.0 dB"},
    {"level 1", display::levelText, 1.0f, "12.0 dB"},
    {"eq 0", display::eqText, 0.0f, "-12.0 dB"},
    {"eq 0.5", display::eqText, 0.5f, "0.0 dB"},
    {"eq 1", display::eqText, 1.0f, "12.0 dB"},
    {"drive 0", display::driveText, 0.0f, "-20.0 dB"},
    {"drive 1", display::driveText, 1.0f, "20.0 dB"},
    {"room 0", display::roomSizeText, 0.0f, "1"},
    {"room 0.5", display::roomSizeText, 0.5f, "3"},
    {"room 1", display::roomSizeText, 1.0f, "5"},
    {"color 0", display::colorText, 0.0f, "0.0 %"},
    {"color 1", display::colorText, 1.0f, "100.0 %"},
    {"type 0", display::ampTypeText, 0.0f, "Thru"},
    {"type 0.5", display::ampTypeText, 0.5f, "Tube"},
    {"type 1", display::ampTypeText, 1.0f, "Solid"},
    {"setup 0 upper", display::setupText1, 0.0f, "Amp"},
    {"setup 0 lower", display::setupText2, 0.0f, "Only"},
    {"setup 0.2 upper", display::setupText1, 0.2f, "Front"},
    {"setup 0.2 lower", display::setupText2, 0.2f, "Side"},
    {"setup 0.3 upper", display::setupText1, 0.3f, "Front"},
    {"setup 0.3 lower", display::setupText2, 0.3f, "Diagonal"},
    {"setup 0.6 lower", display::setupText2, 0.6f, "Rear"},
    {"setup 0.8 upper", display::setupText1, 0.8f, "Opposite"},
    {"setup 0.8 lower", display::setupText2, 0.8f, "Diagonal"},
    {"setup 1 upper", display::setupText1, 1.0f, "Mono"},
    {"setup 1 lower", display::setupText2, 1.0f, ""},
    // Out of range and NaN read as the nearest end (NaN as 0).
    {"setup NaN", display::setupText1, kNaN, "Amp"},
    {"setup above 1", display::setupText1, 7.0f, "Mono"},
    {"type below 0", display::ampTypeText, -3.0f, "Thru"},
    {"type above 1", display::ampTypeText, 1e30f, "Solid"},
    {"room NaN", display::roomSizeText, kNaN, "1"},
    {"room above 1", display::roomSizeText, 40.0f, "5"},
    {"level NaN", display::levelText, kNaN, "-oo dB"},
    {"speed far above 1", display::speedText, 3e38f, "10.00 Hz"},
    {"eq below 0", display::eqText, -1e30f, "-12.0 dB"},
};

TEST(DisplayFormatting, TextsFollowTheParameterCurves)
{
    // A non-null pointer is all these rows need; the next test shows that most callbacks write
    // nothing when the user data is null.
    double userData = 1.0;
    for (const Case& c : kCases)
    {
        // Names the failing row, since every row runs inside one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format(c.callback, c.value, &userData), c.text);
    }
}

TEST(DisplayFormatting, OnlyTheEffectIndependentTextsShowWithoutUserData)
{
    struct Blank
    {
        const char* name;
        Callback callback;
        bool shows;
    };
    // With null user data, the callbacks marked false must leave the zero-filled buffer empty. The
    // ones marked true (eq, drive, room, color) still produce text.
    const Blank table[] = {
        {"speed", display::speedText, false},
        {"inertia", display::inertiaText, false},
        {"distance", display::distanceText, false},
        {"horn high-pass", display::hornHighPassText, false},
        {"drum low-pass", display::drumLowPassText, false},
        {"level", display::levelText, false},
        {"setup upper", display::setupText1, false},
        {"setup lower", display::setupText2, false},
        {"type", display::ampTypeText, false},
        {"eq", display::eqText, true},
        {"drive", display::driveText, true},
        {"room", display::roomSizeText, true},
        {"color", display::colorText, true},
    };
    for (const Blank& b : table)
    {
        SCOPED_TRACE(b.name);
        // Any in-range value works here; only whether something was written matters.
        EXPECT_EQ(!format(b.callback, 0.3f, nullptr).empty(), b.shows);
    }
}

} // namespace
