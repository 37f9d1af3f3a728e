#pragma once

#include "parameters/ParameterTable.h"

namespace param::detail
{

enum Scope : std::uint8_t
{
    kNone,     // index without a setting: ignored, reads 0
    kPreset,   // host parameter stored per preset
    kGlobal,   // host parameter written into every preset slot
    kReserved, // host parameter stored only, no name
    kInternal, // internal setting of the acoustic model
    kInert,    // named, but ignored and read as 0
};

struct Entry
{
    const char* name;
    float value; // host default, or the internal setting's fixed value
    Scope scope;
    std::uint8_t positions; // stepped host parameters; 0 = continuous
};

extern const Entry kTable[kNumIndices];

} // namespace param::detail
