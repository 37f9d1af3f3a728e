/*
 * Zeroes every stored input sample and rotor phase; the write index stays.
 */
#include "engine/RotorInputRing.h"

#include <algorithm>

void RotorInputRing::clear() noexcept
{
    std::fill(input.begin(), input.end(), 0.0);
    std::fill(phases.begin(), phases.end(), 0.0);
}
