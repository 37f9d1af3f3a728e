// NAME=VALUE on the command line: normalised numbers, numbers in the unit
// the plug-in shows, and the texts it shows, found through its own display.
#include "tools/zyl-render/ParameterValues.h"
#include "tests/render/FakeEffect.h"
#include "tools/zyl-render/RenderError.h"
#include "tools/zyl-render/VstHostedEffect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Parameters shaped like a rotary effect's: texts at the ends, units that
// change scale with the value, curves that are not straight.
std::vector<FakeParameter> rotaryLikeParameters()
{
    const auto blank = [](float) { return std::string(" "); };
    const auto timeSec = [](float v) { return 0.1 * std::pow(100.0, v); };
    const auto cutoffHz = [](float v) { return 200.0 * std::pow(100.0, v); };
    const auto distanceM = [](float v) { return v * 1.3; };
    return {
        {"Lever",
         [](float v)
         {
             return v <= 0.005f   ? std::string("Chorale")
                    : v >= 0.995f ? std::string("Tremolo")
                                  : std::to_string(static_cast<int>(v * 100 + 0.5f));
         },
         blank},
        {"HSlowSpd", [](float v) { return format("%.2f", v * 10.0); },
         [](float) { return std::string("Hz"); }},
        {"HAccel",
         [=](float v)
         {
             const double t = timeSec(v);
             return t >= 1.0 ? format("%.1f", t) : format("%.0f", t * 1000.0);
         },
         [=](float v) { return std::string(timeSec(v) >= 1.0 ? "s" : "ms"); }},
        {"DLPF",
         [=](float v)
         {
             const double f = cutoffHz(v);
             return v >= 1.0f     ? std::string("Off")
                    : f >= 1000.0 ? format("%.2f", f * 0.001)
                                  : format("%.0f", f);
         },
         [=](float v) {
             return std::string(v >= 1.0f ? " " : cutoffHz(v) >= 1000.0 ? "kHz" : "Hz");
         }},
        {"Type",
         [](float v)
         {
             const char* names[] = {"Thru", "Tube", "Solid"};
             return std::string(names[static_cast<int>(v * 2 + 0.5f)]);
         },
         blank},
        {"Drive", [](float v) { return format("%.1f", v * 40.0 - 20.0); },
         [](float) { return std::string("dB"); }},
        {"Mech",
         [](float v)
         {
             const double g = 0.5048 * std::exp(2.185 * v) - 0.5048;
             return g > 0.0 ? format("%.1f", 20.0 * std::log10(g)) : std::string("-oo");
         },
         [](float) { return std::string("dB"); }},
        {"HDistance",
         [=](float v)
         {
             const double y = distanceM(v);
             return y < 1.0 ? format("%.0f", y * 100.0) : format("%.2f", y);
         },
         [=](float v) { return std::string(distanceM(v) < 1.0 ? "cm" : "m"); }},
        // Falling from 20 kHz to 200 Hz, with a text below the numbers.
        {"Fall",
         [=](float v)
         {
             const double f = cutoffHz(1.0f - v);
             return v <= 0.0f     ? std::string("Off")
                    : f >= 1000.0 ? format("%.2f", f * 0.001)
                                  : format("%.0f", f);
         },
         [=](float v) {
             return std::string(v <= 0.0f ? " " : cutoffHz(1.0f - v) >= 1000.0 ? "kHz" : "Hz");
         }},
    };
}

struct Lookup
{
    FakeEffect effect;
    int scratchInstances = 0;
    ParameterValues values;

    Lookup()
        : values(effect,
                 [this]()
                 {
                     ++scratchInstances;
                     auto scratch = std::make_unique<FakeEffect>();
                     scratch->parameters = rotaryLikeParameters();
                     return scratch;
                 })
    {
        effect.parameters = rotaryLikeParameters();
    }
};

} // namespace

TEST(ParameterValues, ValuesResolveThroughTheDisplayedTextsAndUnits)
{
    const double lnHundred = std::log(100.0);
    struct Case
    {
        const char* assignment;
        int index;
        double expected;
        double tolerance; // half of what one step of the display covers
    } cases[] = {
        {"Lever=0.25", 0, 0.25, 0.0},
        {"lever = 1", 0, 1.0, 0.0},
        {"Lever=Tremolo", 0, 1.0, 0.0},
        {"Lever=chorale", 0, 0.0, 0.0},
        {"HSlowSpd=0.8Hz", 1, 0.08, 1e-4},
        {"HSlowSpd=0.8 hz", 1, 0.08, 1e-4},
        {"HAccel=617ms", 2, std::log(6.17) / lnHundred, 2e-4},
        {"HAccel=3.3s", 2, std::log(33.0) / lnHundred, 4e-3},
        {"HAccel=3300ms", 2, std::log(33.0) / lnHundred, 4e-3},
        {"DLPF=2kHz", 3, 0.5, 6e-4},
        {"DLPF=500Hz", 3, std::log(2.5) / lnHundred, 1e-3},
        {"DLPF=Off", 3, 1.0, 0.0},
        {"Type=Tube", 4, 0.5, 0.01},
        {"Drive=-3dB", 5, 0.425, 1e-3},
        {"Drive=+12 dB", 5, 0.8, 1e-3},
        {"Mech=0dB", 6, std::log(1.0 / 0.5048 + 1.0) / 2.185, 1e-3},
        {"HDistance=65cm", 7, 0.5, 4e-3},
        {"HDistance=0cm", 7, 0.0, 0.0},
        {"HDistance=1.3m", 7, 1.0, 0.0},
        {"Fall=2kHz", 8, 0.5, 6e-4},
        {"Fall=500Hz", 8, 1.0 - std::log(2.5) / lnHundred, 1e-3},
        {"Fall=Off", 8, 0.0, 0.0},
    };
    Lookup lookup;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.assignment);
        const ParameterAssignment a = lookup.values.resolve(c.assignment);
        EXPECT_EQ(a.index, c.index);
        EXPECT_NEAR(a.value, c.expected, c.tolerance);
    }
    // All probing happened on one scratch instance; the rendering one was never touched.
    EXPECT_EQ(lookup.scratchInstances, 1);
    EXPECT_TRUE(lookup.effect.record->log.empty());
}

TEST(ParameterValues, WrongNamesAndValuesAreExplained)
{
    struct Case
    {
        const char* assignment;
        const char* message;
    } cases[] = {
        {"Levr=1", "unknown parameter \"Levr\"; did you mean Lever?"},
        {"HSlowSpeed=1", "did you mean HSlowSpd?"},
        {"Volume=1", "unknown parameter \"Volume\" (zyl-render --list"},
        {"Lever=1.5", "value 1.5 for Lever is out of range"},
        {"Lever=-0.1", "out of range"},
        {"Lever=fast", "\"fast\" is not a value of Lever: give 0..1, a number with its unit, or "
                       "one of Chorale, Tremolo"},
        {"Lever=2Hz", "Lever shows no unit"},
        {"HSlowSpd=3dB", "HSlowSpd shows its value in Hz, not in dB"},
        {"HSlowSpd=30Hz", "value 30Hz for HSlowSpd is outside its range 0.00 Hz .. 10.00 Hz"},
        {"DLPF=50Hz", "outside its range 200 Hz .. 20.00 kHz"},
        {"Fall=25kHz", "outside its range 200 Hz .. 20.00 kHz"},
        {"Type=Tub", "did you mean Tube?"},
        {"Lever", "expected NAME=VALUE"},
    };
    Lookup lookup;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.assignment);
        try
        {
            lookup.values.resolve(c.assignment);
            ADD_FAILURE() << "accepted";
        }
        catch (const RenderError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ParameterValues, ThePluginsOwnTextsAndUnitsResolve)
{
    VstHostedEffect effect(ZYL_PLUGIN_PATH);
    ParameterValues values(effect, vstEffectFactory(ZYL_PLUGIN_PATH));
    const struct
    {
        const char* assignment;
        float expected;
        float tolerance;
    } cases[] = {
        {"HSlowSpd=0.8Hz", 0.08f, 1e-4f}, // speed line: v * 10 rev/s
        {"Lever=Tremolo", 1.0f, 0.0f},    {"Lever=Chorale", 0.0f, 0.0f},
        {"HDistance=65cm", 0.5f, 4e-3f}, // distance line: 0.35 m + v * 1.3 m
        {"DLPF=Off", 1.0f, 0.0f},         {"MIDIchl=OMNI", 1.0f, 0.0f},
        {"Type=Solid", 1.0f, 0.0f},       {"Setup=FrontRear", 0.6f, 0.1f}, // position 3 of 0..5
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.assignment);
        EXPECT_NEAR(values.resolve(c.assignment).value, c.expected, c.tolerance);
    }
}
