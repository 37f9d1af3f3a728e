// Sections of the two horn colour banks in front of the horn models.
#include "CoreFilterTables.h"

// All twelve sections are enabled, and only the 2 kHz LowPass2 takes the saturation amount. The
// pass designs ignore the gain field, so their 0 dB has no effect; gain only shapes the Peak
// sections.
const std::array<BankFilter, kHornBankASize> kHornBankA = {{
    {FilterType::Peak, 5500, 5, -18, true, false},
    {FilterType::Peak, 4550, 5, -17, true, false},
    {FilterType::Peak, 5000, 0.88, 12, true, false},
    {FilterType::Peak, 6500, 1.6, 10, true, false},
    {FilterType::Peak, 782, 5, -4.5, true, false},
    {FilterType::Peak, 1050, 5, -3.8, true, false},
    {FilterType::Peak, 7330, 20, -12, true, false},
    {FilterType::Peak, 6670, 20, -10, true, false},
    {FilterType::Peak, 8580, 20, -15, true, false},
    {FilterType::Peak, 2400, 1.3, -3, true, false},
    {FilterType::LowPass2, 2000, 1, 0, true, true},
    {FilterType::HighPass2, 2000, 0.7, 0, true, false},
}};

// The last four repeat the first four but disabled, except that the first peak is -11 dB instead
// of -10 and the high-pass sits at 100 Hz instead of 180. Exactly one section in each half
// saturates.
const std::array<BankFilter, kHornBankBSize> kHornBankB = {{
    {FilterType::Peak, 2940, 11, -10, true, false},
    {FilterType::Peak, 3360, 10, -9, true, false},
    {FilterType::HighPass2, 180, 0.35, 0, true, true},
    {FilterType::Peak, 1150, 11, -9, true, false},
    {FilterType::Peak, 2940, 11, -11, false, false},
    {FilterType::Peak, 3360, 10, -9, false, false},
    {FilterType::HighPass2, 100, 0.35, 0, false, false},
    {FilterType::Peak, 1150, 11, -9, false, true},
}};
