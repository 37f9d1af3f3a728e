/*
 * Checked once: true only in four-lane builds on AVX2 processors.
 */
#include "engine/RayLanes.h"

bool ray_lanes::fourLanesAvailable() noexcept
{
#if defined(ZYL_FOUR_LANES)
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available;
#else
    return false;
#endif
}
