/*
 * Checks the display and label texts that parameterDisplay and parameterLabel produce after
 * setParameter stores a value in a ParameterMapping. Each check reads both texts through textsOf,
 * which also guards the output size by pre-filling oversized buffers with '#'. The row table
 * covers host and internal indices at endpoints, at defaults and at both sides of rounding and
 * unit switch points. Further tests cover nameless and out-of-range indices. A final sweep
 * collects every text longer than eight characters and requires each one to be quoted in
 * docs/parameter-texts.md.
 */
#include "parameters/ParameterText.h"

#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace param;

namespace
{

struct Texts
{
    // These are copies of the buffer contents, so they outlive textsOf's stack buffers.
    std::string display, label;
};

// Both texts of one index, written into buffers that would show any byte
// written past the 24 allowed.
Texts textsOf(const ParameterMapping& mapping, int index)
{
    // 64 bytes leave a '#'-filled margin after kParameterTextBytes, so any overrun shows as a
    // changed byte.
    char display[64], label[64];
    std::memset(display, '#', sizeof display);
    std::memset(label, '#', sizeof label);
    parameterDisplay(mapping, index, display);
    parameterLabel(mapping, index, label);
    for (const char* text : {display, label})
    {
        // A terminator must fall within the allowed bytes. Without it, building the std::string on
        // return would read on into the '#' padding.
        EXPECT_NE(std::memchr(text, '\0', kParameterTextBytes), nullptr) << "index " << index;
        // Every byte from kParameterTextBytes to the end of the buffer must still be the fill
        // character.
        for (std::size_t i = kParameterTextBytes; i < sizeof display; ++i)
            EXPECT_EQ(text[i], '#') << "index " << index << " wrote byte " << i;
    }
    // Each std::string stops at the first NUL, so the '#' fill never reaches the result.
    return {display, label};
}

struct Row
{
    int index;
    float v;
    const char* display;
    // This is " " for settings without a unit. It is empty only where the index has no text at
    // all, as the out-of-range checks below expect.
    const char* label;
};

// Expected texts worked out from the stated formulas (single precision
// where stated) by hand, not from a run of this code.
const Row kRows[] = {
    {kBypass, 0.0f, "Off", " "},
    {kBypass, 0.4999999f, "Off", " "},
    {kBypass, 0.5f, "On", " "},
    {kCPUmode, 0.0f, "LowCPU", " "},
    {kCPUmode, 1.0f, "Brilliant", " "},
    {kLever, 0.0f, "Chorale", " "},
    {kLever, 0.005f, "Chorale", " "},
    {kLever, 0.006f, "1", " "},
    {kLever, 0.125f, "13", " "},
    {kLever, 0.994f, "99", " "},
    {kLever, 0.995f, "Tremolo", " "},
    {kLever, 1.0f, "Tremolo", " "},
    {kSpeed, 0.0f, "", " "},
    {kSpeed, 1.0f, "", " "},
    {kStop, 0.4999999f, "Running", " "},
    {kStop, 0.5f, "Stopped", " "},
    {kMech, 0.0f, "-oo", "dB"},
    {kMech, 0.3f, "-6.6", "dB"},
    {kMech, 0.5f, "0.0", "dB"},
    {kMech, 1.0f, "12.0", "dB"},
    {kBottom, 0.0f, "-12.0", "dB"},
    {kLoMid, 0.37f, "-3.1", "dB"},
    {kPresence, 0.501063f, "0.0", "dB"},
    {kTopShlf, 1.0f, "12.0", "dB"},
    {kSetup, 0.0f, "AmpOnly", " "},
    {kSetup, 0.0999999f, "AmpOnly", " "},
    {kSetup, 0.1f, "FrontSide", " "},
    {kSetup, 0.25f, "FrontSide", " "},
    {kSetup, 0.28f, "FrontSide", " "},
    {kSetup, 0.3f, "FrontDiagonal", " "}, // 0.3*5 + 0.5 is 2.0 in single precision
    {kSetup, 0.5f, "FrontRear", " "},
    {kSetup, 0.8f, "OppositeDiagonal", " "},
    {kSetup, 1.0f, "Mono", " "},
    {kInput, 0.0f, "-oo", "dB"},
    {kInput, 0.5f, "0.0", "dB"}, // the display undoes the -3 dB input trim
    {kInput, 1.0f, "12.0", "dB"},
    {kType, 0.0f, "Thru", " "},
    {kType, 0.25f, "Tube", " "},
    {kType, 1.0f, "Solid", " "},
    {kDrive, 0.0f, "-20.0", "dB"},
    {kDrive, 0.25f, "-10.0", "dB"},
    {kDrive, 1.0f, "20.0", "dB"},
    {kSize, 0.0f, "1", " "},
    {kSize, 0.125f, "2", " "},
    {kSize, 1.0f, "5", " "},
    {kColor, 0.0f, "0.0", "%"},
    {kColor, 0.508422f, "50.8", "%"},
    {kColor, 1.0f, "100.0", "%"},
    {kAmount, 0.0f, "-oo", "dB"},
    {kAmount, 0.5f, "0.0", "dB"},
    {kAmount, 1.0f, "12.0", "dB"},
    {kHSlowSpd, 0.0673f, "0.67", "Hz"},
    {kHFastSpd, 0.677088f, "6.77", "Hz"},
    {kDSlowSpd, 0.0f, "0.00", "Hz"},
    {kDFastSpd, 1.0f, "10.00", "Hz"},
    {kHAccel, 0.0f, "100", "ms"},
    {kHAccel, 0.395142f, "617", "ms"},
    {kHDecel, 0.5f, "1.0", "s"},
    {kDAccel, 0.759256f, "3.3", "s"},
    {kDDecel, 1.0f, "10.0", "s"},
    {kHDistance, 0.0f, "0", "cm"},
    {kHDistance, 0.5f, "65", "cm"},
    {kHDistance, 0.6f, "78", "cm"},
    {kHDistance, 1.0f, "1.30", "m"},
    {kDDistance, 0.76923f, "100", "cm"},
    {kDDistance, 0.7692308f, "1.00", "m"},
    {kHHPF, 0.0f, "Off", " "},
    {kHHPF, 0.01f, "Off", " "}, // 0.0099999998 in single precision
    {kHHPF, 0.0100001f, "20", "Hz"},
    {kHHPF, 0.5f, "200", "Hz"},
    {kHHPF, 1.0f, "1.00", "kHz"},
    {kHGain, 0.5f, "0.0", "dB"},
    {kDLPF, 0.0f, "200", "Hz"},
    {kDLPF, 0.5f, "2.00", "kHz"},
    {kDLPF, 0.999f, "19.91", "kHz"},
    {kDLPF, 1.0f, "Off", " "},
    {kDGain, 0.0f, "-oo", "dB"},
    {kReserved31, 0.7f, "", " "},
    {kReserved34, 0.7f, "", " "},
    {kMIDIchl, 0.0f, "OFF", " "},
    {kMIDIchl, 1.0f / 17.0f, "Ch 1", " "},
    {kMIDIchl, 16.0f / 17.0f, "Ch 16", " "},
    {kMIDIchl, 1.0f, "OMNI", " "},

    {kHornGain, 0.5f, "0.0", "dB"},
    {kHornMic1Angle, 0.0f, "-180.0", "deg"},
    {kHornMic1Angle, 0.19f, "-111.6", "deg"},
    {kHornMic2Angle, 0.52f, "7.2", "deg"},
    {kHornMic1Panorama, 0.0f, "-100.0", "%"},
    {kDrumMic1Pan, 0.476328f, "-4.7", "%"},
    {kHornMic2Panorama, 1.0f, "100.0", "%"},
    {kHornMic2Distance, 0.2575f, "-9.7%", "%"},
    {kHornMic2Distance, 1.0f, "20.0%", "%"},
    {kHornFmRadius, 0.0f, "12.5", "cm"},
    {kHornFmRadius, 0.245586f, "15.0", "cm"},
    {kDrumAmRadius, 1.0f, "25.0", "cm"},
    {kHornAttenuation, 0.497676f, "1.00", " "},
    {kHornRay1Front, 0.497715f, "0.50", " "},
    {kDrumRay4BackRight, 1.0f, "1.00", " "},
    {kHornLpfCutLow, 0.0f, "200", "Hz"},
    {kHornLpfCutHigh, 1.0f, "20.00", "kHz"},
    {kHornReflectionCoeff, 0.922695f, "-1.7", "dB"},
    {kHornFlip, 0.5f, "Off", " "},
    {kDrumFlip, 0.6f, "On", " "},
    {kHornReflectionLpf, 0.348672f, "0.70", "oct"},
    {kHornOpenBackMode, 1.0f, "On", " "},
    {kDrumOpenBackMode, 0.5f, "Not implemented", " "},
    {kUnusedNetworkValue, 0.5f, "", " "},
    {kHornAttenuationDistance, 0.657754f, "207", "cm"},
    {kDrumAttenuationDistance, 0.653926f, "196", "cm"},
    {kDrumAttDecayExp, 0.500977f, "1.00", " "},
    {kHornFilterSaturation, 0.3f, "0.30", " "},
    {kEarlyReflRoomSize, 0.193426f, "0.60", " "},
    {kEarlyReflVirtualRoomSize, 0.371357f, "0.70", " "},
    {kEarlyReflLrDelay, 0.241094f, "26.1", "cm"},
    {kSlowSampleVolume, 0.125f, "-16.0", "dB"},
    {kBrToTubeMicGain, 0.06f, "-23.0", "dB"},
    {kDrumSampleVolume, 0.789297f, "7.3", "dB"},
    {kEarlyReflMainCutoff, 0.69897f, "5.00", "kHz"},
    {kHornStaticFilterCutoff, 0.256055f, "650", "Hz"},
    {kDrumSplitterFrequency, 0.30103f, "100", "Hz"},
    {kDrumStaticFilterCutoff, 1.0f, "20.00", " "},
    {kSlowSpeedButton, 1.0f, "On", " "},
    {kBypassSpeakers, 0.0f, "Off", " "},
    {kHornAmplitudeClip, 0.0f, "-oo", "dB"},
    {kHornAmplitudeClip, 0.795879f, "-4.5", "dB"},
    {kHornAmplitudeClip, 1.0f, "0.0", "dB"},
};

} // namespace

TEST(ParameterText, TextsFollowTheEngineValues)
{
    for (const Row& row : kRows)
    {
        SCOPED_TRACE("index " + std::to_string(row.index) + " at " + std::to_string(row.v));
        // A fresh fixture per row keeps one row's setParameter from changing another row's texts.
        DoorFixture f;
        f.mapping.setParameter(row.index, row.v);
        const Texts texts = textsOf(f.mapping, row.index);
        // Switch points are tested from both sides. For kDDistance, 0.76923 gives just under 1 m
        // and the row expects "100" cm. 0.7692308 reaches 1 m, where the row expects "1.00" with
        // the label "m".
        EXPECT_EQ(texts.display, row.display);
        EXPECT_EQ(texts.label, row.label);
    }
}

TEST(ParameterText, IndicesWithoutASettingShowNothing)
{
    DoorFixture f;
    // In-range indices without a setting show an empty display but a one-space label.
    for (int index : {36, 57, 59, 64, 67, 71, 81, 84, 108})
    {
        const Texts texts = textsOf(f.mapping, index);
        EXPECT_EQ(texts.display, "") << index;
        EXPECT_EQ(texts.label, " ") << index;
    }
    // Out-of-range indices, including a huge 1 << 30, give empty text for both the display and the
    // label.
    for (int index : {-1, 120, 200, 1 << 30})
    {
        const Texts texts = textsOf(f.mapping, index);
        EXPECT_EQ(texts.display, "") << index;
        EXPECT_EQ(texts.label, "") << index;
    }
}

TEST(ParameterText, OnlyTheDocumentedTextsExceedEightCharacters)
{
    // ZYL_SOURCE_DIR is a compile definition pointing at the source tree, so the test reads the
    // document from there and not from the build directory.
    std::ifstream file(std::string(ZYL_SOURCE_DIR) + "/docs/parameter-texts.md");
    ASSERT_TRUE(file.good());
    const std::string doc{std::istreambuf_iterator<char>(file), {}};

    std::set<std::string> longTexts;
    // The values include 1e-7, 0.3 and 0.9999 to land just beside switch and rounding points.
    for (float v : {0.0f, 1e-7f, 0.1f, 0.25f, 0.3f, 0.5f, 0.6f, 0.8f, 0.9999f, 1.0f})
    {
        DoorFixture f;
        // All indices, including out-of-range ones, are set before any is read. Each text is
        // therefore taken with the whole mapping at the same value.
        for (int index = -2; index < kNumIndices + 2; ++index)
            f.mapping.setParameter(index, v);
        for (int index = -2; index < kNumIndices + 2; ++index)
        {
            const Texts texts = textsOf(f.mapping, index);
            for (const std::string& text : {texts.display, texts.label})
                if (text.size() > 8) longTexts.insert(text);
        }
    }
    // Set equality fails on any new or vanished long text, not only on undocumented ones.
    EXPECT_EQ(longTexts,
              (std::set<std::string>{"Brilliant", "FrontSide", "FrontDiagonal", "FrontRear",
                                     "OppositeDiagonal", "Not implemented"}));
    for (const std::string& text : longTexts)
        EXPECT_NE(doc.find("\"" + text + "\""), std::string::npos) << text << " is not listed";
}
