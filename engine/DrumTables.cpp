// Drum body filters and the colour low-passes per opening angle (full and simple drum model).
#include "engine/RotorTables.h"

// The four body filters in cascade order, each as type, frequency in Hz, Q and gain in dB.
const std::array<TypedFilterSetting, kDrumBodyFilters> kDrumBody = {{
    {FilterType::LowPass2, 1170, 0.93, 0},
    {FilterType::Peak, 252, 0.71, 7},
    {FilterType::HighPass2, 90, 1, 0},
    {FilterType::LowShelf, 200, 0.35, 3},
}};

// Eighteen colour steps read circularly; entry k equals entry 18 − k, so the sweep is symmetric
// about entry 9.
const std::array<FilterSetting, kDrumColourSteps> kDrumColour = {{
    {1600, 1.2, 0},
    {1300, 0.85, 0},
    {1200, 0.7, 0},
    {1050, 0.65, 0},
    {1000, 0.55, 0},
    {950, 0.42, 0},
    {900, 0.37, 0},
    {900, 0.34, 0},
    {900, 0.32, 0},
    {900, 0.31, 0},
    {900, 0.32, 0},
    {900, 0.34, 0},
    {900, 0.37, 0},
    {950, 0.42, 0},
    {1000, 0.55, 0},
    {1050, 0.65, 0},
    {1200, 0.7, 0},
    {1300, 0.85, 0},
}};

// Eighteen low-pass cutoffs in Hz for the simple drum model, reached through simpleLowPassHz().
const std::array<double, kSimpleDrumLowPassSteps> kSimpleDrumLowPassHz = {
    2000, 1760, 1600, 1600, 1600, 1700, 1700, 1700, 1850,
    1800, 1850, 1700, 1700, 1600, 1600, 1600, 1760, 2000,
};
