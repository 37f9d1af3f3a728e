#pragma once

#include "engine/BiquadFilter.h"

#include <array>

// One section of the engine's fixed filter banks in front of the horns.
struct BankFilter
{
    FilterType type;
    double frequencyHz;
    double q;
    double gainDb;
    bool enabled;   // a disabled section designs as a wire
    bool saturates; // takes the "Horn Filter Saturation" amount; the others get 0
};

// Colour of the horn driver before the two horn microphones: three
// four-stage cascades.
inline constexpr int kHornBankASize = 12;
extern const std::array<BankFilter, kHornBankASize> kHornBankA;

// Colour of the horn heard from outside its compartment (the cross-path
// source): two cascades, the second built disabled.
inline constexpr int kHornBankBSize = 8;
extern const std::array<BankFilter, kHornBankBSize> kHornBankB;

// Offset inside the saturation of every bank section and of the port.
inline constexpr double kBankSaturationBias = 0.03125;
