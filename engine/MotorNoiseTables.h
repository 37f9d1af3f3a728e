#pragma once

// The motor-noise sample tables: mono, 32-bit, recorded rate 44100 Hz,
// synthesised at build time by generators/noisegen and compiled in as read-only
// data shared by every instance.
//
// A looped table is stored with its first kLoopTailSamples samples appended,
// so the cubic ring reader (which looks up to 3 samples ahead) never reads
// past the end at the wrap. The click is stored with one trailing zero, the
// end point of its table reader.

inline constexpr double kNoiseTableRateHz = 44100.0;
inline constexpr int kLoopTailSamples = 3;

// Horn air noise over kHornRotationRevolutions turns at fast speed.
inline constexpr int kHornRotationLength = 219418;
inline constexpr int kHornRotationRevolutions = 34;
// Horn motor loops (one per horn microphone), played at the recorded rate.
inline constexpr int kHornLoopLength = 63884;
// Drum air noise over kDrumRotationRevolutions turns.
inline constexpr int kDrumRotationLength = 627298;
inline constexpr int kDrumRotationRevolutions = 88;
// Drum motor loop over kDrumLoopRevolutions turns, read in step with the drum.
inline constexpr int kDrumLoopLength = 270144;
inline constexpr int kDrumLoopRevolutions = 5;
// Speed-switch click, played once per trigger.
inline constexpr int kSwitchClickLength = 3955;

extern const float kHornRotation[kHornRotationLength + kLoopTailSamples];
extern const float kHornLoopLeft[kHornLoopLength + kLoopTailSamples];
extern const float kHornLoopRight[kHornLoopLength + kLoopTailSamples];
extern const float kDrumRotation[kDrumRotationLength + kLoopTailSamples];
extern const float kDrumLoop[kDrumLoopLength + kLoopTailSamples];
extern const float kSwitchClick[kSwitchClickLength + 1];
