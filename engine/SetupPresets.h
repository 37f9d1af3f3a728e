#pragma once

#include <array>

// One position of the "Setup" switch: microphone placements written into the
// internal settings (normalised values), and the horn microphone level.
struct SetupPreset
{
    float ampOnly;          // "Bypass Speakers (Amp Only)"
    float hornMic1Angle;    // "Horn Mic1 Angle"
    float hornMic2Angle;    // "Horn Mic2 Angle"
    float hornMic2Distance; // "Horn Mic2 Distance"
    float hornMic2Gain;     // "Horn Mic2 Gain"
    float hornGain;         // "Horn Gain"
    float hornMic1Pan;      // "Horn Mic1 Panorama"
    float hornMic2Pan;      // "Horn Mic2 Panorama"
    double setupGain;       // horn microphone level, linear
};

inline constexpr int kSetupPositions = 6;
extern const std::array<SetupPreset, kSetupPositions> kSetupPresets;

// Motor-noise stereo spread, the same for every position: the equal-power
// gains of pan positions 0.2 and 0.8, sin(0.2·π/2) and sin(0.8·π/2).
inline constexpr double kNoiseSpreadA = 0.30901699437494740;
inline constexpr double kNoiseSpreadB = 0.95105651629515353;
