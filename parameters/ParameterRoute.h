#pragma once

#include "engine/RotaryEngine.h"
#include "parameters/EngineSettings.h"

#include <cstdint>

namespace param
{

// How a continuous setting reaches the engine: the curve from its normalised
// value to the engine value, the EngineSettings field the display texts read
// (null when the texts need none), the engine setter, and the heavy updates
// a change requests. The edge-triggered and paired settings (Lever, Speed,
// Stop, CPU mode, Setup, Size, the distances, the paired cuts and the values
// made of several settings) have no route: ParameterMapping handles them.
struct ParameterRoute
{
    int index = -1;
    double (*curve)(float v) = nullptr;
    Relaxed<double> EngineSettings::*mirror = nullptr;
    void (*apply)(RotaryEngine& engine, double value) = nullptr;
    std::uint32_t updates = 0;
};

// The route of an index; null for indices without one.
const ParameterRoute* routeFor(int index) noexcept;

// Heavy-update flags (UpdateFlag bits) a change of this index requests: the
// single owner of that decision, for routed and unrouted indices alike.
std::uint32_t updateFlagsFor(int index) noexcept;

} // namespace param
