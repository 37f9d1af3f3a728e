/*
 * Turns a parameter index into the value text and unit label a host asks for. parameterDisplay and
 * parameterLabel skip a null buffer and check the index range, then displayText or labelText picks
 * a formatter by index. Most formatters read the engine values in mapping.settings(); a few
 * rescale the normalised value from getParameter. Each text is built in a local 64-byte Text and
 * only then copied, cut to kParameterTextBytes - 1 characters and terminated, into the host's
 * buffer. Value texts and labels that switch units test the same thresholds, so a number and its
 * unit change together.
 */
#include "parameters/ParameterText.h"

#include "parameters/ValueCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace param
{
namespace
{

// Formatting happens in a roomy local buffer; only the capped copy reaches
// the host's buffer, so no number, however odd, can overrun it.
struct Text
{
    // Zero-initialised, so a Text that no case writes to is copied out as the empty string (the
    // default case and any index out of range).
    char chars[64] = {};
};

// The format attribute lets the compiler check the arguments against the pattern. vsnprintf stops
// at 63 characters plus the terminator, and each call replaces what the Text held.
__attribute__((format(printf, 2, 3))) void format(Text& text, const char* pattern, ...) noexcept
{
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text.chars, sizeof text.chars, pattern, args);
    va_end(args);
}

// Passing the literal through "%s" keeps a '%' inside it from being read as a conversion.
void put(Text& text, const char* literal) noexcept
{
    format(text, "%s", literal);
}

void copyCapped(const Text& text, char* out) noexcept
{
    // At most 23 characters plus the terminator reach the host. A 30-character text loses its last
    // 7; a shorter one is copied whole.
    const std::size_t length = std::min(std::strlen(text.chars), kParameterTextBytes - 1);
    std::memcpy(out, text.chars, length);
    out[length] = '\0';
}

// The label for indices without a unit. It is distinct from the empty string, which only an index
// outside the table gets.
constexpr const char* kBlank = " ";

// --- value texts ---

void onOffText(Text& t, float v) noexcept
{
    // switchOn rounds, so any v from 0.5 upward reads "On".
    put(t, curve::switchOn(v) ? "On" : "Off");
}

void decibelText(Text& t, double gain) noexcept
{
    const float g = static_cast<float>(gain);
    // The gain is narrowed to float first. Zero or a negative gain has no logarithm and shows
    // "-oo". For example, 0.5 gives 20 * log10(0.5) = -6.02, shown as "-6.0"; 1.0 gives "0.0".
    if (g > 0.0f)
        format(t, "%.1f", static_cast<double>(20.0f * std::log10(g)));
    else
        put(t, "-oo");
}

void frequencyText(Text& t, double hz) noexcept
{
    const float f = static_cast<float>(hz);
    // The 1000 Hz threshold matches frequencyLabel: 2500 Hz shows "2.50" (kHz), 440.4 Hz shows
    // "440" (Hz).
    if (f >= 1000.0f)
        format(t, "%.2f", f * 0.001);
    else
        format(t, "%.0f", static_cast<double>(f));
}

void filterText(Text& t, double hz) noexcept
{
    // A cutoff of 0 Hz means the filter is off. The horn high-pass curve gives 0 below v = 0.01
    // and the drum low-pass curve gives 0 at v = 1.
    if (static_cast<float>(hz) == 0.0f)
        put(t, "Off");
    else
        frequencyText(t, hz);
}

void timeText(Text& t, double sec) noexcept
{
    const float ms = static_cast<float>(sec) * 1000.0f;
    // The same threshold as timeLabel: 0.25 s becomes 250 ms and shows "250"; 2.5 s shows "2.5"
    // with the label "s".
    if (ms >= 1000.0f)
        format(t, "%.1f", ms * 0.001);
    else
        format(t, "%.0f", static_cast<double>(ms));
}

// The distance counts from the closest the microphone can get (0.35 m).
void distanceText(Text& t, double metres) noexcept
{
    // y is the distance beyond 0.35 m. A negative y shows "0"; under 1 m it shows centimetres, so
    // 0.85 m gives y = 0.5 and "50". From 1 m up it shows metres, so 1.65 m gives "1.30".
    const float y = static_cast<float>(static_cast<float>(metres) - 0.35);
    if (y < 0.0f)
        format(t, "%.0f", 0.0);
    else if (y < 1.0f)
        format(t, "%.0f", static_cast<double>(y * 100.0f));
    else
        format(t, "%.2f", static_cast<double>(y));
}

void panText(Text& t, float p) noexcept
{
    // Maps 0..1 to -100..+100 percent: v = 0 gives "-100.0", 0.5 gives "0.0", 1 gives "100.0".
    format(t, "%.1f", static_cast<double>((2.0f * p - 1.0f) * 100.0f));
}

void leverText(Text& t, float x) noexcept
{
    // The two ends are named within 0.005 of 0 or 1. Between them the value shows as a rounded
    // percentage: 0.456 gives 45.6 + 0.5 = 46.1, which truncates to 46.
    if (x <= 0.005f)
        put(t, "Chorale");
    else if (x >= 0.995f)
        put(t, "Tremolo");
    else
        format(t, "%d", static_cast<int>(x * 100.0f + 0.5f));
}

void setupText(Text& t, float v) noexcept
{
    // steppedPosition keeps the position inside the table even for NaN or out-of-range v. The two
    // words run together, as in "Front" + "Side" = "FrontSide" or "Mono" + "" = "Mono".
    const int position = curve::steppedPosition(v, kSetupPositions);
    format(t, "%s%s", kSetupWords[position][0], kSetupWords[position][1]);
}

void typeText(Text& t, int type) noexcept
{
    // Clamping keeps the name lookup in bounds: a type of 5 shows "Solid", -1 shows "Thru".
    put(t, kAmpTypeNames[std::clamp(type, 0, kAmpTypeCount - 1)]);
}

void midiChannelText(Text& t, int channel) noexcept
{
    constexpr int kEveryChannel = 17;
    // 0 shows "OFF", 17 shows "OMNI", 1..16 show "Ch n". Values below 0 or above 17 clamp to those
    // ends, so 20 shows "OMNI".
    const int n = std::clamp(channel, 0, kEveryChannel);
    if (n == 0)
        put(t, "OFF");
    else if (n == kEveryChannel)
        put(t, "OMNI");
    else
        format(t, "Ch %d", n);
}

// --- labels ---

const char* timeLabel(double sec) noexcept
{
    return static_cast<float>(sec) * 1000.0f >= 1000.0f ? "s" : "ms";
}

const char* distanceLabel(double metres) noexcept
{
    // Uses the same 1 m threshold beyond 0.35 m as distanceText, so "cm" goes with a centimetre
    // number and "m" with a metre number.
    const float y = static_cast<float>(static_cast<double>(static_cast<float>(metres)) -
                                       static_cast<double>(0.35f));
    return y >= 1.0f ? "m" : "cm";
}

const char* frequencyLabel(double hz) noexcept
{
    return static_cast<float>(hz) >= 1000.0f ? "kHz" : "Hz";
}

const char* filterLabel(double hz) noexcept
{
    // A filter that is off shows "Off" with a blank unit rather than "Hz".
    return static_cast<float>(hz) != 0.0f ? frequencyLabel(hz) : kBlank;
}

bool inIndexSpace(int index) noexcept
{
    return index >= 0 && index < kNumIndices;
}

// Input runs 3 dB below its level curve (0.70795); the display multiplies by
// 1.4142 (about +3.01 dB), so the centre shows 0.0 dB although it lies
// 0.01 dB above: the texts keep the factor hosts and presets have always shown.
constexpr double kInputDisplayScale = 1.4142;
// The room level is shown relative to its -30 dB trim.
constexpr double kAmbienceDisplayScale = 31.62277660168379;

void displayText(const ParameterMapping& m, int index, Text& t) noexcept
{
    // v is the normalised host value. It is used only where the text is a plain rescale of it;
    // elsewhere the text comes from the settings the mapping derived.
    const EngineSettings& s = m.settings();
    const float v = m.getParameter(index);
    // Each case returns a void call, which C++ allows in a void function; a case that returns
    // without formatting leaves the text empty.
    switch (index)
    {
    case kBypass:
    case kHornOpenBackMode:
    case kSlowSpeedButton:
    case kBypassSpeakers:
        return onOffText(t, v);
    case kCPUmode:
        return put(t, curve::switchOn(v) ? "Brilliant" : "LowCPU");
    case kLever:
        return leverText(t, v);
    case kStop:
        return put(t, curve::switchOn(v) ? "Stopped" : "Running");
    case kMech:
        return decibelText(t, s.mechGain);
    case kBottom:
        // These fields need an explicit load(): arguments passed through printf's "..." do not get
        // the implicit conversion to T that the double parameters of the helpers get.
        return format(t, "%.1f", s.bottomDb.load());
    case kLoMid:
        return format(t, "%.1f", s.loMidDb.load());
    case kPresence:
        return format(t, "%.1f", s.presenceDb.load());
    case kTopShlf:
        return format(t, "%.1f", s.topShelfDb.load());
    case kSetup:
        return setupText(t, v);
    case kInput:
        return decibelText(t, s.inputGain * kInputDisplayScale);
    case kType:
        return typeText(t, s.ampType);
    case kDrive:
        return decibelText(t, s.driveGain);
    case kSize:
        // Clamped to 1..5, the same range as the Size positions of the room table.
        return format(t, "%d", std::clamp(s.roomSize.load(), 1, 5));
    case kColor:
        // A product in double: v = 0.25 shows "25.0", with the label "%".
        return format(t, "%.1f", v * 100.0);
    case kAmount:
        // The scale is 10^1.5, so an ambience level of 0.0316 becomes 1.0 and shows "0.0" dB.
        return decibelText(t, s.ambienceLevel * kAmbienceDisplayScale);
    case kHSlowSpd:
        return format(t, "%.2f", s.hornSlowRps.load());
    case kHFastSpd:
        return format(t, "%.2f", s.hornFastRps.load());
    case kDSlowSpd:
        return format(t, "%.2f", s.drumSlowRps.load());
    case kDFastSpd:
        return format(t, "%.2f", s.drumFastRps.load());
    case kHAccel:
        return timeText(t, s.hornAccelSec);
    case kHDecel:
        return timeText(t, s.hornDecelSec);
    case kDAccel:
        return timeText(t, s.drumAccelSec);
    case kDDecel:
        return timeText(t, s.drumDecelSec);
    case kHDistance:
        return distanceText(t, s.hornMicDistanceM);
    case kDDistance:
        return distanceText(t, s.drumMicDistanceM);
    case kHHPF:
        return filterText(t, s.hornHpfHz);
    case kDLPF:
        return filterText(t, s.drumLpfHz);
    case kHGain:
        return decibelText(t, s.hornLevel);
    case kDGain:
        return decibelText(t, s.drumLevel);
    case kMIDIchl:
        return midiChannelText(t, s.midiChannel);

    case kHornGain:
        return decibelText(t, s.hornGain);
    case kHornMic2Gain:
        return decibelText(t, s.hornMic2Gain);
    case kDrumGain:
        return decibelText(t, s.drumGain);
    case kAmpPostDriveGain:
        return decibelText(t, s.postDriveGain);
    case kBrToTubeMicGain:
        return decibelText(t, s.portToHornGain);
    case kBrToDrumMicGain:
        return decibelText(t, s.portToDrumGain);
    case kDrumToTubeFeedback:
        return decibelText(t, s.drumToHornGain);
    case kHornToDrumFeedback:
        return decibelText(t, s.hornToDrumGain);
    case kSlowSampleVolume:
        return decibelText(t, s.slowSampleGain);
    case kFastSampleVolume:
        return decibelText(t, s.fastSampleGain);
    case kAccelSampleVolume:
        return decibelText(t, s.accelSampleGain);
    case kDecelSampleVolume:
        return decibelText(t, s.decelSampleGain);
    case kDrumSampleVolume:
        return decibelText(t, s.drumSampleGain);
    case kDrumLpStaticGain:
        return decibelText(t, s.drumLpStaticGain);
    case kHornReflectionCoeff:
        return decibelText(t, s.hornReflectionCoeff);
    case kDrumReflectionCoeff:
        return decibelText(t, s.drumReflectionCoeff);
    case kHornAmplitudeClip:
        return decibelText(t, s.hornAmplitudeClip);

    case kHornMic1Angle:
    case kHornMic2Angle:
    case kDrumMic1Angle:
        // Maps 0..1 to -180..+180 degrees: v = 0 gives "-180.0", 0.5 gives "0.0", 1 gives "180.0".
        return format(t, "%.1f", static_cast<double>((v - 0.5f) * 360.0f));
    case kHornMic1Panorama:
    case kHornMic2Panorama:
    case kDrumMic1Pan:
        return panText(t, v);
    case kHornMic2Distance:
        // The "%%" prints a percent sign after the number, so a factor of 0.75 shows "75.0%".
        return format(t, "%.1f%%",
                      static_cast<double>(static_cast<float>(s.hornMic2DistanceFactor) * 100.0f));
    case kHornFmRadius:
        // Metres become centimetres: a radius of 0.125 m shows "12.5".
        return format(t, "%.1f", static_cast<double>(static_cast<float>(s.hornFmRadiusM) * 100.0f));
    case kDrumFmRadius:
        return format(t, "%.1f", static_cast<double>(static_cast<float>(s.drumFmRadiusM) * 100.0f));
    case kHornAmRadius:
        return format(t, "%.1f", static_cast<double>(static_cast<float>(s.hornAmRadiusM) * 100.0f));
    case kDrumAmRadius:
        return format(t, "%.1f", static_cast<double>(static_cast<float>(s.drumAmRadiusM) * 100.0f));
    case kHornAttenuation:
    case kDrumAttenuation:
        // Shows the normalised value doubled, 0..1 becoming "0.00".."2.00".
        return format(t, "%.2f", static_cast<double>(2.0f * v));
    case kHornRay1Front:
    case kHornRay2BackSides:
    case kHornRay3BackRight:
    case kHornRay4BackLeft:
    case kHornRay5Lbr:
    case kHornRay6Rbl:
    case kHornRays7to10Misc:
    case kHornZAxisRays:
    case kDrumRay1Front:
    case kDrumRay2BackSides:
    case kHornStaticRay:
    case kDrumStaticRay:
    case kDrumRay3BackLeft:
    case kDrumRay4BackRight:
    case kEarlyReflXCutoff:
    case kHornFilterSaturation:
    case kDrumFilterSaturation:
        // These have no unit and show the normalised value itself with two decimals.
        return format(t, "%.2f", static_cast<double>(v));
    case kHornLpfCutLow:
        return frequencyText(t, s.hornLpfCutLowHz);
    case kHornLpfCutHigh:
        return frequencyText(t, s.hornLpfCutHighHz);
    case kDrumLpfCutLow:
        return frequencyText(t, s.drumLpfCutLowHz);
    case kDrumLpfCutHigh:
        return frequencyText(t, s.drumLpfCutHighHz);
    case kEarlyReflMainCutoff:
        return frequencyText(t, s.earlyReflMainCutoffHz);
    case kHornStaticFilterCutoff:
        return frequencyText(t, s.hornStaticCutoffHz);
    case kDrumSplitterFrequency:
        return frequencyText(t, s.drumSplitterHz);
    case kDrumStaticFilterCutoff:
        return frequencyText(t, s.drumStaticCutoffHz);
    case kHornFlip:
        // The flip is kept as a sign; a negative factor reads "On".
        return put(t, s.hornFlip < 0.0 ? "On" : "Off");
    case kDrumFlip:
        return put(t, s.drumFlip < 0.0 ? "On" : "Off");
    case kHornReflectionLpf:
    case kDrumReflectionLpf:
        // The doubled normalised value, 0..2, is labelled in octaves ("oct").
        return format(t, "%.2f", 2.0 * v);
    case kDrumOpenBackMode:
        return put(t, "Not implemented");
    case kHornAttenuationDistance:
        // Metres become whole centimetres: 0.5 m shows "50".
        return format(t, "%.0f", s.hornAttenuationDistanceM * 100.0);
    case kDrumAttenuationDistance:
        return format(t, "%.0f", s.drumAttenuationDistanceM * 100.0);
    case kHornAttDecayExp:
        return format(t, "%.2f", s.hornAttDecayExp.load());
    case kDrumAttDecayExp:
        return format(t, "%.2f", s.drumAttDecayExp.load());
    case kEarlyReflRoomSize:
        return format(t, "%.2f", s.earlyReflRoomSize.load());
    case kEarlyReflVirtualRoomSize:
        return format(t, "%.2f", s.earlyReflVirtualRoomSize.load());
    case kEarlyReflLrDelay:
        // Metres become centimetres with one decimal: 0.15 m shows "15.0".
        return format(t, "%.1f",
                      static_cast<double>(static_cast<float>(s.earlyReflLrDelay) * 100.0f));
    // No formatting happens here, so the host receives an empty string.
    default: // Speed, reserved, 79 and indices without a setting
        return;
    }
}

// Returns string literals, which live for the whole program; parameterLabel copies them into a
// Text.
const char* labelText(const ParameterMapping& m, int index) noexcept
{
    const EngineSettings& s = m.settings();
    // A label that depends on the value is computed from the same setting its display text reads,
    // so both see one value.
    switch (index)
    {
    case kMech:
    case kBottom:
    case kLoMid:
    case kPresence:
    case kTopShlf:
    case kInput:
    case kDrive:
    case kAmount:
    case kHGain:
    case kDGain:
    case kHornGain:
    case kHornMic2Gain:
    case kDrumGain:
    case kAmpPostDriveGain:
    case kBrToTubeMicGain:
    case kBrToDrumMicGain:
    case kDrumToTubeFeedback:
    case kHornToDrumFeedback:
    case kSlowSampleVolume:
    case kFastSampleVolume:
    case kAccelSampleVolume:
    case kDecelSampleVolume:
    case kDrumSampleVolume:
    case kDrumLpStaticGain:
    case kHornReflectionCoeff:
    case kDrumReflectionCoeff:
    case kHornAmplitudeClip:
        return "dB";
    case kColor:
    case kHornMic1Panorama:
    case kHornMic2Panorama:
    case kDrumMic1Pan:
    case kHornMic2Distance:
        return "%";
    case kHSlowSpd:
    case kHFastSpd:
    case kDSlowSpd:
    case kDFastSpd:
        return "Hz";
    case kHAccel:
        return timeLabel(s.hornAccelSec);
    case kHDecel:
        return timeLabel(s.hornDecelSec);
    case kDAccel:
        return timeLabel(s.drumAccelSec);
    case kDDecel:
        return timeLabel(s.drumDecelSec);
    case kHDistance:
        return distanceLabel(s.hornMicDistanceM);
    case kDDistance:
        return distanceLabel(s.drumMicDistanceM);
    case kHHPF:
        return filterLabel(s.hornHpfHz);
    case kDLPF:
        return filterLabel(s.drumLpfHz);
    case kHornMic1Angle:
    case kHornMic2Angle:
    case kDrumMic1Angle:
        return "deg";
    case kHornFmRadius:
    case kDrumFmRadius:
    case kHornAmRadius:
    case kDrumAmRadius:
    case kHornAttenuationDistance:
    case kDrumAttenuationDistance:
    case kEarlyReflLrDelay:
        return "cm";
    case kHornLpfCutLow:
        return frequencyLabel(s.hornLpfCutLowHz);
    case kHornLpfCutHigh:
        return frequencyLabel(s.hornLpfCutHighHz);
    case kDrumLpfCutLow:
        return frequencyLabel(s.drumLpfCutLowHz);
    case kDrumLpfCutHigh:
        return frequencyLabel(s.drumLpfCutHighHz);
    case kEarlyReflMainCutoff:
        return frequencyLabel(s.earlyReflMainCutoffHz);
    case kHornStaticFilterCutoff:
        return frequencyLabel(s.hornStaticCutoffHz);
    case kDrumSplitterFrequency:
        return frequencyLabel(s.drumSplitterHz);
    case kHornReflectionLpf:
    case kDrumReflectionLpf:
        return "oct";
    default:
        // Every in-range index without a unit gets the blank label.
        return kBlank;
    }
}

} // namespace

void parameterDisplay(const ParameterMapping& mapping, int index, char* text) noexcept
{
    // A null buffer is left alone and nothing is written.
    if (!text) return;
    Text t;
    if (inIndexSpace(index)) displayText(mapping, index, t);
    // Runs even for an index out of range, so the host gets an empty, terminated string rather
    // than stale bytes.
    copyCapped(t, text);
}

void parameterLabel(const ParameterMapping& mapping, int index, char* text) noexcept
{
    if (!text) return;
    Text t;
    // An in-range index yields at least " "; an index outside the table yields "".
    if (inIndexSpace(index)) put(t, labelText(mapping, index));
    copyCapped(t, text);
}

} // namespace param
