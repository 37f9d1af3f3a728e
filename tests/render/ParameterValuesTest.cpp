// NAME=VALUE on the command line: numbers in the unit the plug-in shows,
// the texts it shows, and marked normalised values, found through its own
// display.
#include "apps/zyl-render/ParameterValues.h"
#include "apps/zyl-render/RenderError.h"
#include "apps/zyl-render/VstHostedEffect.h"
#include "tests/render/FakeEffect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The result is cut to 63 characters if longer; the patterns used here stay far below that.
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
    // Curves mapping 0..1 to display units: time runs from 0.1 s to 10 s, cutoff from 200 Hz to 20
    // kHz (both by powers of 100), distance straight from 0 m to 1.3 m.
    const auto blank = [](float) { return std::string(" "); };
    const auto timeSec = [](float v) { return 0.1 * std::pow(100.0, v); };
    const auto cutoffHz = [](float v) { return 200.0 * std::pow(100.0, v); };
    const auto distanceM = [](float v) { return v * 1.3; };
    return {
        {"Lever",
         [](float v)
         {
             // The outer half-percents become words and the rest a rounded percent, so numbers
             // shown run 1..99. For example 0.5 shows "50", and 0.01 shows "1".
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
             // The unit switches at 1 s. For example v = 0.5 gives t = 0.1 * 100^0.5 = 1.0, shown
             // as "1.0" s, while v = 0.4 gives about 0.63 s, shown in ms.
             return t >= 1.0 ? format("%.1f", t) : format("%.0f", t * 1000.0);
         },
         [=](float v) { return std::string(timeSec(v) >= 1.0 ? "s" : "ms"); }},
        {"DLPF",
         [=](float v)
         {
             const double f = cutoffHz(v);
             // Only the very top is "Off". For example v = 0.5 gives 200 * 10 = 2000 Hz, shown as
             // "2.00" kHz, and v = 0 gives "200" Hz.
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
             // Rounds v * 2 to a name: v below 0.25 shows Thru, v from 0.25 up to 0.75 shows Tube,
             // and anything from 0.75 to 1 shows Solid.
             return std::string(names[static_cast<int>(v * 2 + 0.5f)]);
         },
         blank},
        {"Drive", [](float v) { return format("%.1f", v * 40.0 - 20.0); },
         [](float) { return std::string("dB"); }},
        {"Mech",
         [](float v)
         {
             // g is 0 at v = 0, shown as "-oo"; it reaches 1, or 0 dB, at v = ln(1/0.5048 + 1) /
             // 2.185, which is the value the Mech=0 cases expect.
             const double g = 0.5048 * std::exp(2.185 * v) - 0.5048;
             return g > 0.0 ? format("%.1f", 20.0 * std::log10(g)) : std::string("-oo");
         },
         [](float) { return std::string("dB"); }},
        {"HDistance",
         [=](float v)
         {
             const double y = distanceM(v);
             // Below 1 m the value is shown in cm. For example v = 0.5 gives 0.65 m, shown as "65"
             // cm, and v = 1 gives "1.30" m.
             return y < 1.0 ? format("%.0f", y * 100.0) : format("%.2f", y);
         },
         [=](float v) { return std::string(distanceM(v) < 1.0 ? "cm" : "m"); }},
        // Falling from 20 kHz to 200 Hz, with a text below the numbers.
        {"Fall",
         [=](float v)
         {
             // This mirrors DLPF, so the text below the numbers sits at v = 0: "Off" there, and v
             // = 0.5 gives 2.00 kHz.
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

// `effect` is the instance that would render; the factory passed to `values` builds fresh probing
// instances. The member order matters, because `effect` and the counter must exist before `values`
// is constructed with them.
struct Lookup
{
    FakeEffect effect;
    int scratchInstances = 0;
    ParameterValues values;

    Lookup()
        : values(effect,
                 [this]()
                 {
                     // Counted so that the test can prove the lookup builds only one scratch
                     // instance, however many assignments it resolves.
                     ++scratchInstances;
                     auto scratch = std::make_unique<FakeEffect>();
                     // Each scratch instance gets its own copy of the same parameter shapes, so
                     // probing it cannot move values on `effect`.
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
    // The expected values invert the display curves. For example HAccel=617ms means t = 0.617 s,
    // so v = ln(0.617 / 0.1) / ln 100 = ln 6.17 / ln 100.
    const double lnHundred = std::log(100.0);
    // An '@' value is taken as already normalised, so its tolerance is 0. Names match in any case
    // and with spaces around '='. Tolerances follow the display step: 3.3 s with one decimal moves
    // v by 0.1 / (3.3 * ln 100), about 0.0066, and half of that is roughly 4e-3.
    struct Case
    {
        const char* assignment;
        int index;
        double expected;
        double tolerance; // half of what one step of the display covers
    } cases[] = {
        {"Lever=@0.25", 0, 0.25, 0.0},
        {"lever = @1", 0, 1.0, 0.0},
        {"Lever=50", 0, 0.5, 0.005},
        {"Lever=1", 0, 0.01, 0.005}, // the display's 1, not the far end
        {"HSlowSpd=0.8", 1, 0.08, 1e-4},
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
        {"Drive=-3", 5, 0.425, 1e-3},
        {"Mech=0", 6, std::log(1.0 / 0.5048 + 1.0) / 2.185, 1e-3},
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
        // resolve gives the parameter index together with the normalised value found for it.
        const ParameterAssignment a = lookup.values.resolve(c.assignment);
        EXPECT_EQ(a.index, c.index);
        EXPECT_NEAR(a.value, c.expected, c.tolerance);
    }
    // All probing happened on one scratch instance; the rendering one was never touched.
    EXPECT_EQ(lookup.scratchInstances, 1);
    // An empty log means not a single setParameter reached the rendering instance while values
    // were being resolved.
    EXPECT_TRUE(lookup.effect.record->log.empty());
}

TEST(ParameterValues, WrongNamesAndValuesAreExplained)
{
    // `message` only has to appear somewhere in the error text, so one case can check just the
    // distinctive part of a longer explanation.
    struct Case
    {
        const char* assignment;
        const char* message;
    } cases[] = {
        {"Levr=1", "unknown parameter \"Levr\"; did you mean Lever?"},
        {"HSlowSpeed=1", "did you mean HSlowSpd?"},
        {"Volume=1", "unknown parameter \"Volume\" (zyl-render --list"},
        {"Lever=@1.5", "normalised value @1.5 for Lever is out of range: write @0 .. @1"},
        {"Lever=@", "out of range"},
        {"Lever=0", "value 0 for Lever is outside its range 1 .. 99 (or one of Chorale, Tremolo)"},
        {"Lever=fast", "\"fast\" is not a value of Lever: give one of Chorale, Tremolo, a number "
                       "as shown, or a normalised value @0 .. @1"},
        {"Lever=2Hz", "Lever shows no unit"},
        {"HAccel=617", "HAccel is shown in ms or s: write the unit, as in 617ms or 617s"},
        {"DLPF=2000", "write the unit"},
        {"Type=1", "\"1\" is not a value of Type: give one of Thru, Tube, Solid, or a normalised"},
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
            // Reached only if resolve returned instead of throwing. An exception other than
            // RenderError is not caught here, so it fails the test through gtest.
            ADD_FAILURE() << "accepted";
        }
        catch (const RenderError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// What the user types is what the plug-in then shows: the numbers and words
// of the manual and the editor.
TEST(ParameterValues, ThePluginShowsWhatWasTyped)
{
    // This runs against the real plug-in at ZYL_PLUGIN_PATH, and the factory makes its scratch
    // instances from the same file.
    VstHostedEffect effect(ZYL_PLUGIN_PATH);
    ParameterValues values(effect, vstEffectFactory(ZYL_PLUGIN_PATH));
    const struct
    {
        const char* assignment;
        const char* shown;
    } cases[] = {
        {"HSlowSpd=0.8", "0.80 Hz"},
        {"HSlowSpd=0.8Hz", "0.80 Hz"},
        {"HSlowSpd=@0.08", "0.80 Hz"},
        {"Lever=Tremolo", "Tremolo"},
        {"Lever=Chorale", "Chorale"},
        {"Lever=50", "50"},
        {"HDistance=65cm", "65 cm"},
        {"HAccel=617ms", "617 ms"},
        {"DLPF=2kHz", "2.00 kHz"},
        {"DLPF=Off", "Off"},
        {"MIDIchl=OMNI", "OMNI"},
        {"MIDIchl=2", "Ch 2"},
        {"MIDIchl=ch 16", "Ch 16"},
        {"MIDIchl=off", "OFF"},
        {"Size=1", "1"},
        {"Size=3", "3"},
        {"Mech=0", "0.0 dB"},
        {"Mech=-oo", "-oo dB"},
        {"Color=25", "25.0 %"},
        {"Type=Solid", "Solid"},
        {"Setup=Front Side", "FrontSide"},
        {"Setup=amp only", "AmpOnly"},
        {"Setup=OppositeDiagonal", "OppositeDiagonal"},
        {"CPUmode=Brilliant", "Brilliant"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.assignment);
        const ParameterAssignment a = values.resolve(c.assignment);
        // valueText gives the display and the unit joined by a space, for example "0.80 Hz"; a
        // value text with no unit, such as "OFF", stands alone.
        EXPECT_EQ(values.valueText(a.index, a.value), c.shown);
    }
    // Errors that list the choices list every one of them.
    try
    {
        values.resolve("MIDIchl=17");
        ADD_FAILURE() << "accepted";
    }
    catch (const RenderError& e)
    {
        // All 18 choices must appear, in the plug-in's own order, from OFF through the 16 channels
        // to OMNI.
        EXPECT_NE(std::string(e.what()).find("OFF, Ch 1, Ch 2, Ch 3, Ch 4, Ch 5, Ch 6, Ch 7, Ch 8, "
                                             "Ch 9, Ch 10, Ch 11, Ch 12, Ch 13, Ch 14, Ch 15, "
                                             "Ch 16, OMNI"),
                  std::string::npos)
            << e.what();
    }
}
