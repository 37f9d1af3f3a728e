// The six microphone set-ups of the "Setup" switch: AmpOnly, FrontSide,
// FrontDiagonal, FrontRear, OppositeDiagonal, Mono.
#include "SetupPresets.h"

const std::array<SetupPreset, kSetupPositions> kSetupPresets = {{
    // ampOnly, mic1 angle, mic2 angle, mic2 distance, mic2 gain, horn gain, pan1, pan2, gain
    {1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0},
    {0.0f, 0.19f, 0.52f, 0.2575f, 0.55f, 0.5f, 0.0f, 1.0f, 1.0},
    {0.0f, 0.35f, 0.64f, 0.3275f, 0.5f, 0.5f, 0.0f, 1.0f, 1.25892541179},
    {0.0f, 0.02f, 0.52f, 0.74f, 0.5f, 0.5f, 0.0f, 1.0f, 1.25892541179},
    {0.0f, 0.18f, 0.71f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0},
    {0.0f, 0.5f, 0.71f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.99526231497},
}};
