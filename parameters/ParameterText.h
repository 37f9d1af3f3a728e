#pragma once

#include "parameters/ParameterMapping.h"

#include <cstddef>

// The value text and unit label the host shows for every index, made from
// the engine values the door derived, so they show exactly what the engine
// uses. Control thread (the host's user-interface thread).
namespace param
{

// Bytes written at most, terminator included: the buffer current hosts
// pass. Hosts that honour the old 8-character limit may cut longer texts
// (listed in docs/parameter-texts.md).
inline constexpr std::size_t kParameterTextBytes = 24;

// The Setup positions' names, two words each: the editor shows them on two
// displays, the host text runs them together ("FrontSide").
inline constexpr const char* kSetupWords[kSetupPositions][2] = {
    {"Amp", "Only"},   {"Front", "Side"},        {"Front", "Diagonal"},
    {"Front", "Rear"}, {"Opposite", "Diagonal"}, {"Mono", ""}};

// The amplifier types' names, by position of the Type setting.
inline constexpr int kAmpTypeCount = 3;
inline constexpr const char* kAmpTypeNames[kAmpTypeCount] = {"Thru", "Tube", "Solid"};

// getParameterDisplay: empty for indices without a display and outside 0..119.
void parameterDisplay(const ParameterMapping& mapping, int index, char* text) noexcept;

// getParameterLabel: " " for indices without a unit, empty outside 0..119.
void parameterLabel(const ParameterMapping& mapping, int index, char* text) noexcept;

} // namespace param
