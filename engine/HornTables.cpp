// Horn directivity, reflection colour, body resonances and simple-model low-passes.
#include "engine/RotorTables.h"

namespace
{
// The measured half turn, 0° to 180°; the other half mirrors it.
constexpr std::array<FilterSetting, 19> kHalfTurn = {{
    {2200, 1.4, 7},    {2170, 1.32, 5},   {2050, 1.15, -3}, {2000, 1.2, -8},   {2000, 1.3, -12},
    {1930, 1.6, -15},  {1850, 2, -18},    {1780, 3.6, -22}, {1730, 5.9, -28},  {1670, 3.2, -24},
    {1620, 1.37, -18}, {1480, 1.22, -16}, {1360, 1, -14.5}, {1320, 0.9, -14},  {1300, 0.8, -14.2},
    {1500, 1, -15},    {1630, 1.28, -16}, {1680, 1.9, -17}, {1700, 2.35, -19},
}};

// Builds the full turn from the measured half: steps 0 to 18 read kHalfTurn directly, and a later
// step k reads kHalfTurn[kHornDirectivitySteps - k], so kHornDirectivitySteps must stay at most 37
// to keep that index inside the 19 entries.
constexpr std::array<FilterSetting, kHornDirectivitySteps> mirrored()
{
    std::array<FilterSetting, kHornDirectivitySteps> full{};
    for (int k = 0; k < kHornDirectivitySteps; ++k)
        full[k] = kHalfTurn[k <= 18 ? k : kHornDirectivitySteps - k];
    return full;
}
} // namespace

const std::array<FilterSetting, kHornDirectivitySteps> kHornDirectivity = mirrored();

// Entries 1 to 17 are symmetric about entry 9 (entry k equals entry 18 - k); entry 0 has no
// partner.
const std::array<double, kHornReflectionSteps> kHornReflectionGainDb = {
    6, 2, -7, -9, -12, -10, -9, -8, -6, -2, -6, -8, -9, -10, -12, -9, -7, 2,
};

// std::array zero-fills any entries not listed, so the number of initialisers here must match
// kHornBodyFilters by hand.
const std::array<FilterSetting, kHornBodyFilters> kHornBody = {{
    {6690, 1.3, -5},  {1150, 12, -7},  {775, 20, -11},  {5950, 30, -25}, {3540, 40, -15},
    {390, 40, -15},   {1180, 40, -12}, {850, 40, -12},  {1740, 40, -8},  {2800, 30, -15},
    {2020, 40, -19},  {2690, 40, -13}, {3880, 40, -20}, {794, 40, -8},   {1590, 40, 8},
    {1020, 1.41, -6}, {4800, 40, -16}, {2940, 40, -24}, {3320, 40, -13}, {3430, 1.41, -7.6},
    {4110, 40, -15},  {4000, 40, -12}, {1030, 8, -6},   {2670, 5, 7},    {3150, 30, -14},
    {2580, 40, -17},  {5140, 10, -12}, {2330, 30, -10},
}};

// The last three entries repeat the first three.
const std::array<FilterSetting, kSimpleHornBodyFilters> kSimpleHornBody = {{
    {780, 5, -12},
    {384, 10, -12},
    {3860, 10, -12},
    {4500, 10, -20},
    {5770, 5, -15},
    {780, 5, -12},
    {384, 10, -12},
    {3860, 10, -12},
}};

// Cutoffs in Hz, one per step, from 1100 at step 0 down to 550 at steps 5 and 13.
const std::array<double, kSimpleHornLowPassSteps> kSimpleHornLowPassHz = {
    1100, 750, 700, 650, 600, 550, 600, 760, 850, 1000, 760, 600, 600, 550, 600, 650, 700, 750,
};
