#pragma once

#include "engine/OnePole.h"
#include "engine/RotorGeometry.h"

#include <array>
#include <cmath>
#include <numbers>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// The per-sample look-up of a full rotor's rays, several rays per
// instruction. Every ray runs the same chain (the mouth seen along the ray,
// the input read at the ray's delay, the distance law at its length), so the
// rays of a rotor are lanes of one vector computation: two rays per SSE2
// instruction (the x86-64 baseline), four per AVX2 instruction where the
// processor has them (checked at run time; the four-ray code is compiled
// apart, in RayLanesAvx2.cpp).
//
// The lanes compute exactly what the one-ray helpers compute, operation for
// operation in the same order: each lane is IEEE double arithmetic, the
// branches of the one-ray code become selections between values computed
// both ways, and nothing is contracted into fused multiply-adds. A group of
// lanes whose mouth angle leaves the range the fast sine covers (only a
// phase or a geometry that is not finite gets there) goes back to the
// one-ray code, so the result is the same bit for bit in every case.
#define ZYL_LANE [[gnu::always_inline]] inline

namespace ray_lanes
{
// How a full rotor looks its rays up: the widest lanes the processor has,
// pairs of rays (SSE2), or one ray at a time. All three give the same
// result bit for bit; the choice is there for the tests that hold them to
// it.
enum class Width
{
    Widest,
    Pairs,
    OneByOne
};

// Rays are padded to whole groups of the widest lanes.
inline constexpr int kMaxLanes = 4;

// The constants of every ray, lane by lane, padded to whole groups of
// lanes (padding lanes repeat the first ray and are never read back).
template <int Rays> struct RayTable
{
    static constexpr int kPadded = (Rays + kMaxLanes - 1) / kMaxLanes * kMaxLanes;
    alignas(32) std::array<double, kPadded> distanceM{};
    alignas(32) std::array<double, kPadded> phaseOffset{}; // direction · sign
    alignas(32) std::array<double, kPadded> halfWidth{};
    alignas(32) std::array<double, kPadded> sign{};
    alignas(32) std::array<double, kPadded> edgeScale{};
    alignas(32) std::array<double, kPadded> middleScale{};

    void set(const std::array<RayPath, Rays>& rays) noexcept
    {
        for (int j = 0; j < kPadded; ++j)
        {
            const RayPath& r = rays[j < Rays ? j : 0];
            distanceM[j] = r.distanceM;
            phaseOffset[j] = r.directionTurns * r.sign;
            halfWidth[j] = r.halfWidthTurns;
            sign[j] = r.sign;
            edgeScale[j] = r.edgeScale;
            middleScale[j] = r.middleScale;
        }
    }
};

// The columns of a ray table and where the results go, as plain pointers:
// the wide lanes are compiled apart, and nothing but pointers and numbers
// crosses into that code.
struct Columns
{
    const double* distanceM;
    const double* phaseOffset;
    const double* halfWidth;
    const double* sign;
    const double* edgeScale;
    const double* middleScale;
};
struct Results
{
    double* x;
    double* level;
    double* colour;
};

// What a rotor hands the lanes for one sample.
struct Inputs
{
    const double* input;  // input ring (with its guard samples)
    const double* phases; // phase ring
    unsigned w;           // write index of the sample being processed
    double samplesPerMetre;
    double fmRadiusM;
    double amRadiusM;
    double levelScale;
    const double* attenuation; // kAttenuationSize entries
};

// How the rotor kinds differ: the horn's colour runs against its sense of
// rotation and its level has a floor; the drum's projection has a floor.
struct Kind
{
    bool mirrorColour;
    bool floorProjection;
    double minProjection;
    bool floorLevel;
    double minLevel;
};

// Whether this processor runs the four-ray lanes (AVX2; never on Windows,
// whose compilers do not keep the stack aligned for them). Checked once.
bool fourLanesAvailable() noexcept;
// Every group of four rays among the first `padded` (a multiple of 4);
// bit g of the result is set when group g needs the one-ray code (its
// results are then not written). Only where fourLanesAvailable().
unsigned feedFours(const Inputs& in, const Kind& kind, const Columns& c, int padded,
                   const Results& out) noexcept;

// The vector types: pairs are SSE2 registers, fours AVX registers.
typedef double Lane2 __attribute__((vector_size(2 * sizeof(double))));
typedef long long Mask2 __attribute__((vector_size(2 * sizeof(long long))));
typedef int Index2 __attribute__((vector_size(2 * sizeof(int))));
typedef double Lane4 __attribute__((vector_size(4 * sizeof(double))));
typedef long long Mask4 __attribute__((vector_size(4 * sizeof(long long))));
typedef int Index4 __attribute__((vector_size(4 * sizeof(int))));

// The arithmetic of one group of N rays. Every helper is always inlined
// (the lanes stay in registers) and the pair and four-ray versions are
// separate instantiations, each compiled only where its instructions are
// allowed.
template <class LaneType, class MaskType, class IndexType> struct Lanes
{
    using Lane = LaneType;   // N doubles
    using Mask = MaskType;   // N 64-bit masks (all ones or zero)
    using Index = IndexType; // N ints
    static constexpr int N = sizeof(Lane) / sizeof(double);

    ZYL_LANE static Lane load(const double* p) noexcept
    {
        Lane v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }
    ZYL_LANE static void store(double* p, Lane v) noexcept { __builtin_memcpy(p, &v, sizeof v); }
    ZYL_LANE static Lane splat(double x) noexcept { return Lane{} + x; }
    ZYL_LANE static Lane select(Mask m, Lane yes, Lane no) noexcept { return m ? yes : no; }
    // Truncation toward zero as the one-ray code's integer conversions do,
    // for values well inside the int range (the callers make sure of that).
    ZYL_LANE static Index truncate(Lane x) noexcept { return __builtin_convertvector(x, Index); }
    ZYL_LANE static Lane toLane(Index i) noexcept { return __builtin_convertvector(i, Lane); }
    ZYL_LANE static Mask wide(Index i) noexcept { return __builtin_convertvector(i, Mask); }
    ZYL_LANE static bool any(Mask m) noexcept
    {
        for (int l = 0; l < N; ++l)
            if (m[l] != 0) return true;
        return false;
    }

    // x − floor(x), as frac() gives it, for |x| < 2^31 (a zero of either
    // sign gives +0, as x − x does).
    ZYL_LANE static Lane fraction(Lane x) noexcept
    {
        const Lane t = toLane(truncate(x));
        return select(x == 0.0, splat(0.0), x - select(t > x, t - 1.0, t));
    }

    ZYL_LANE static Lane catmullRom(Lane d, Lane p0, Lane p1, Lane p2, Lane p3) noexcept
    {
        const Lane d2 = d * d;
        const Lane d3 = d2 * d;
        return 0.5 * ((2.0 * d2 - d3 - d) * p0 + (3.0 * d3 - 5.0 * d2 + 2.0) * p1 +
                      (4.0 * d2 - 3.0 * d3 + d) * p2 + (d3 - d2) * p3);
    }

    ZYL_LANE static Lane gather(const double* table, Index i) noexcept
    {
#if defined(__AVX2__)
        // The four-ray code has the processor's gather (the same values).
        if constexpr (N == 4)
            return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table,
                                            reinterpret_cast<__m128i>(i),
                                            _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
#endif
        Lane v;
        for (int l = 0; l < N; ++l)
            v[l] = table[i[l]];
        return v;
    }

    // mouthSine for lanes with |x| <= 8 (both kernels, chosen per lane).
    ZYL_LANE static Lane sine(Lane x) noexcept
    {
        using namespace mouth_sine;
        const Index k = truncate(x * kTwoOverPi + select(x >= 0.0, splat(0.5), splat(-0.5)));
        const Lane r = reduce(x, toLane(k));
        const Lane z = r * r;
        const Lane v = select(wide(k & 1) == 0, sinKernel(r, z), cosKernel(z));
        return select(wide(k & 2) == 0, v, -v);
    }

    // cubicTableRead over entries 0..last of a table.
    ZYL_LANE static Lane tableRead(Lane x, const double* table, int last) noexcept
    {
        const Mask below = ~(x > 0.0);
        const Mask above = x >= static_cast<double>(last);
        const Lane inside = select(below | above, splat(0.0), x);
        const Index i = truncate(inside);
        const Lane d = inside - toLane(i);
        const Index left = i > 0 ? i - 1 : Index{} + 0;
        const Index right = i + 2 < last ? i + 2 : Index{} + last;
        const Lane y = catmullRom(d, gather(table, left), gather(table, i), gather(table, i + 1),
                                  gather(table, right));
        return select(below, splat(table[0]), select(above, splat(table[last]), y));
    }

    ZYL_LANE static Lane clampDelay(Lane samples) noexcept
    {
        const Lane limited = select(samples < kMaxDelaySamples, samples, splat(kMaxDelaySamples));
        return select(samples > 0.0, limited, splat(0.0));
    }

    // Rays first..first+N−1: the input read at each ray's delay, its level
    // and its colour position. Returns false (and writes nothing) when a
    // lane's mouth angle needs the general sine.
    ZYL_LANE static bool feed(const Inputs& in, const Kind& kind, const Columns& c, int first,
                              const Results& out) noexcept
    {
        constexpr double pi = std::numbers::pi;
        const Lane dist = load(c.distanceM + first);
        const Lane s = load(c.sign + first);
        const Lane hw = load(c.halfWidth + first);
        const Lane ringBase = splat(static_cast<double>(in.w + kInputRingSize));
        constexpr int mask = static_cast<int>(kInputRingMask);

        // The mouth when the sound now arriving left it.
        const Lane phaseDelay = clampDelay(dist * in.samplesPerMetre);
        const Index phaseIndex = truncate(ringBase - phaseDelay) & mask;
        const Lane phi = fraction(gather(in.phases, phaseIndex) - load(c.phaseOffset + first));
        const Mask facing = phi <= hw;
        const Mask back = ~facing & ~(phi < 1.0 - hw);
        const Lane offset = select(back, (phi - 1.0) + hw, phi - hw);
        const Lane scale =
            select(facing | back, load(c.edgeScale + first), load(c.middleScale + first));
        const Lane theta = offset * scale;
        if (any(~((theta <= 8.0) & (theta >= -8.0)))) return false;
        const Lane projectionRaw = select(back, -s, s) * sine(theta);
        const Lane angle = select(back, s * theta - pi, s * theta);
        const Lane turns = fraction(angle * (1.0 / (2.0 * pi)) + 0.25);
        const Lane colour = kind.mirrorColour ? 1.0 - turns : turns;
        const Lane projection = kind.floorProjection
                                    ? select(projectionRaw < kind.minProjection,
                                             splat(kind.minProjection), projectionRaw)
                                    : projectionRaw;

        // The input at the ray's delay.
        const Lane delay = clampDelay((projection * in.fmRadiusM + dist) * in.samplesPerMetre);
        const Lane pos = ringBase - delay;
        const Index whole = truncate(pos);
        const Lane d = (pos - toLane(whole) + kSmootherGuard) - kSmootherGuard;
        const Index k = (whole - 1) & mask;
        const Lane x = catmullRom(d, gather(in.input, k), gather(in.input, k + 1),
                                  gather(in.input, k + 2), gather(in.input, k + 3));

        // The distance law along the ray.
        const Lane path = in.amRadiusM * projection + dist;
        const Lane tablePos =
            (path - kAttenuationReferenceM + in.amRadiusM) * kAttenuationEntriesPerMetre;
        Lane level = tableRead(tablePos, in.attenuation, kAttenuationLast) * in.levelScale;
        if (kind.floorLevel) level = select(level < kind.minLevel, splat(kind.minLevel), level);

        store(out.x + first, x);
        store(out.level + first, level);
        store(out.colour + first, colour);
        return true;
    }
};
using PairLanes = Lanes<Lane2, Mask2, Index2>;
using FourLanes = Lanes<Lane4, Mask4, Index4>;
} // namespace ray_lanes

#undef ZYL_LANE
