// The four-ray lanes, compiled with AVX2 (and without fused multiply-adds,
// which would change the rounding). Only pointers and numbers come in: no
// inline function of another header is instantiated here, so no AVX2 copy of
// one can stand in for the baseline copy elsewhere.
#include "engine/RayLanes.h"

unsigned ray_lanes::feedFours(const Inputs& in, const Kind& kind, const Columns& c, int padded,
                              const Results& out) noexcept
{
    unsigned missed = 0;
#if defined(ZYL_FOUR_LANES)
    for (int first = 0; first < padded; first += kMaxLanes)
        if (!FourLanes::feed(in, kind, c, first, out)) missed |= 1u << (first / kMaxLanes);
#else
    // Never called without the four-ray build (fourLanesAvailable() is false).
    for (int first = 0; first < padded; first += kMaxLanes)
        missed |= 1u << (first / kMaxLanes);
    (void)in, (void)kind, (void)c, (void)out;
#endif
    return missed;
}
