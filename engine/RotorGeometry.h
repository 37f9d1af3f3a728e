#pragma once

#include "engine/CubicReaders.h"
#include "engine/OnePole.h"

#include <array>
#include <cmath>
#include <numbers>

// Geometry shared by the horn and the drum models: the cabinet walls, where
// the microphone sits, the image sources of the walls as rays, the distance
// attenuation table and the mouth (or drum opening) as seen along one ray.

// Full models carry every ray and a motor-noise player; simple models feed
// the cross paths between horn, drum and port with a few rays.
enum class RotorModel
{
    Full,
    Simple
};

// Seconds per metre of path: 1/340.29 m/s. A path of L metres is
// L·rate·kSecondsPerMetre samples long.
inline constexpr double kSecondsPerMetre = 0.0029386699579770194;

// Highest rotor rate the delay rings cover. The engine runs the rotors at
// host rate / factor with factor 8 from 200 kHz up, so a 1 MHz host needs
// 125 kHz; this leaves room for rotors driven directly at 192 kHz. A rotor
// given a higher (valid) rate runs at this one.
inline constexpr double kMaxRotorRateHz = 200000.0;

// Longest ray path the rings must hold: the farthest image source (4.25 m
// from the axis, five reflections deep), the farthest microphone (1.98 m:
// 1.65 m plus the second horn microphone's 20 % extra) and the largest FM
// radius (0.25 m), rounded up.
inline constexpr double kMaxPathM = 6.5;

// Input ring of both rotors, a power of two for masking.
inline constexpr unsigned kInputRingSize = 4096;
inline constexpr unsigned kInputRingMask = kInputRingSize - 1;
// Three guard samples past the end: the cubic reader's right neighbours.
inline constexpr unsigned kInputRingStorage = kInputRingSize + 3;
static_assert(kMaxPathM * kMaxRotorRateHz * kSecondsPerMetre + 4.0 < kInputRingSize,
              "the input ring must hold the longest ray at the highest rotor rate");
// Longest delay a ray may ask for; anything longer is held here (only
// settings far outside their ranges get there).
inline constexpr double kMaxDelaySamples = kInputRingSize - 4.0;

// Distance attenuation: 512 entries, entry i at distance (0.3 − amRadius) +
// 0.01·i metres.
inline constexpr int kAttenuationSize = 512;
inline constexpr int kAttenuationLast = kAttenuationSize - 1;
using AttenuationTable = std::array<double, kAttenuationSize>;
inline constexpr double kAttenuationReferenceM = 0.3;
inline constexpr double kAttenuationEntriesPerMetre = 100.0;

// The AM radius is kept inside (0, 0.3 m): the attenuation table starts at
// 0.3 − amRadius and must stay at positive distances. Every setting the
// parameters produce (0.125 to 0.25 m) lies inside.
inline constexpr double kMinAmRadiusM = 0.001;
inline constexpr double kMaxAmRadiusM = 0.29;

// Floor of the half-width angle and of ray lengths: a microphone on an image
// source or inside the mouth circle must not divide by zero.
inline constexpr double kMinHalfWidthTurns = 1e-9;
inline constexpr double kMinRayLengthM = 1e-9;

// The cabinet around the rotor, in metres: the back wall (and its mirror)
// at wallX, the two side walls at wallY1/wallY2; the corners as seen from
// the rotor axis, in turns.
struct Cabinet
{
    double wallX = 0.0;
    double wallY1 = 0.0;
    double wallY2 = 0.0;
    double cornerA = 0.0;
    double cornerB = 0.0;
};

// Walls for a flip value: flip > 0 is the normal cabinet, anything else the
// mirrored one (the two side walls swapped).
Cabinet cabinetFor(double flip) noexcept;

// Where the microphone stands and which walls it sees.
struct MicrophoneView
{
    double micX = 0.0;
    double micY = 0.0;
    // +1 in front of the rotor (|angle| <= 0.25 turn), −1 behind it.
    double sideSign = 1.0;
    // 1: the microphone sees the mouth between the two cabinet corners;
    // 0 and 2: beyond one corner or the other.
    int region = 1;
    // Walls with the side sign applied.
    double x = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

MicrophoneView viewMicrophone(double angleTurns, double distanceM, const Cabinet& cabinet) noexcept;

// One ray from an image source to the microphone: its length, the direction
// it leaves the rotor (turns), the half-angle over which the mouth circle
// faces the microphone (turns) and the mirror sign of the source.
struct RayPath
{
    double distanceM = 1.0;
    double directionTurns = 0.0;
    double halfWidthTurns = 0.25;
    double sign = 1.0;
    // Radians per turn of mouth phase on the arc facing the microphone and
    // on the rest of the turn (see viewMouth): fixed with the ray, so the
    // sample loop multiplies instead of dividing.
    double edgeScale = 2.0 * std::numbers::pi;
    double middleScale = 2.0 * std::numbers::pi;
};

// An image source at (sourceX, sourceY) with mirror signs sx (side of the
// direction) and s (sense of the mouth).
RayPath rayPath(double sourceX, double sourceY, double sx, double s, const MicrophoneView& mic,
                double amRadiusM) noexcept;

// An inverse power law of the distance whose exponent fades to 0 beyond
// attenuationDistance, normalised to 1 at 0.3 m.
void buildAttenuationTable(AttenuationTable& table, double amRadiusM, double exponent,
                           double attenuationDistanceM, double decayExp) noexcept;

// Level scale that brings the direct ray to unit level: 1 over the table at
// the front ray's mean distance, raised to `power` (0.7 in the full horn and
// in both drums, 1 in the simple horn).
double levelScaleFor(const AttenuationTable& table, const RayPath& front, double amRadiusM,
                     double power) noexcept;

// The table at entry position d·kAttenuationSize (d = 1 is the whole table).
inline double attenuationTableAt(const AttenuationTable& table, double d) noexcept
{
    return cubicTableRead(d * kAttenuationSize, table.data(), kAttenuationLast);
}

// Level of a path of pathM metres from the mouth's mean position, before the
// level scale.
inline double attenuationAlong(const AttenuationTable& table, double pathM,
                               double amRadiusM) noexcept
{
    const double pos = (pathM - kAttenuationReferenceM + amRadiusM) * kAttenuationEntriesPerMetre;
    return cubicTableRead(pos, table.data(), kAttenuationLast);
}

// Microphone position in units of the AM radius (angle 0 at (0, −1)).
struct RotorPoint
{
    double x;
    double y;
};
RotorPoint micPositionFor(double angleTurns, double distanceM, double amRadiusM) noexcept;

inline double clampUnit(double x) noexcept
{
    return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
}

// Position of the mouth as seen along one ray, for the mouth phase phi (turns,
// [0, 1]) relative to the ray direction: the projection p onto the ray runs
// −1 → 0 → +1 → 0 → −1 over a turn, compressed into the narrow arc of
// half-width w that faces the microphone; angle is the mouth angle (radians)
// that picks the colour.
struct MouthView
{
    double projection;
    double angle;
};

// The pieces of mouthSine, for one value or for vector lanes of them (the
// ray lanes run the same arithmetic): a reduction by quarter turns and the
// classic minimax kernels on ±π/4.
namespace mouth_sine
{
inline constexpr double kTwoOverPi = 0.63661977236758134308;
// π/2 split: the first 33 bits (exact times a small integer) and the rest.
inline constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
inline constexpr double kHalfPiLow = 6.07710050650619224932e-11;

// x − k·π/2 for the quarter turn k nearest x.
template <class T, class K> [[gnu::always_inline]] inline T reduce(T x, K kd) noexcept
{
    return (x - kd * kHalfPiHigh) - kd * kHalfPiLow;
}

// sin(r) for |r| <= π/4, z = r².
template <class T> [[gnu::always_inline]] inline T sinKernel(T r, T z) noexcept
{
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    // Pairs of terms in parallel: the sine lies on every ray's chain.
    const T z2 = z * z;
    const T p = (S1 + z * S2) + z2 * ((S3 + z * S4) + z2 * (S5 + z * S6));
    return r + z * r * p;
}

// cos(r) for |r| <= π/4, z = r².
template <class T> [[gnu::always_inline]] inline T cosKernel(T z) noexcept
{
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const T w = z * z;
    const T t = z * ((C1 + z * C2) + w * C3) + w * w * ((C4 + z * C5) + w * C6);
    const T hz = 0.5 * z;
    const T one = 1.0 - hz;
    return one + (((1.0 - one) - hz) + z * t);
}
} // namespace mouth_sine

// sin(x) within an ulp for |x| <= 8 (mouth angles stay inside ±π). The
// library sine, with its general reduction and call, was the largest single
// cost of a ray. Anything outside goes to the library.
inline double mouthSine(double x) noexcept
{
    using namespace mouth_sine;
    if (!(std::fabs(x) <= 8.0)) return std::sin(x);
    const int k = static_cast<int>(x * kTwoOverPi + (x >= 0.0 ? 0.5 : -0.5));
    const double kd = k;
    const double r = reduce(x, kd);
    const double z = r * r;
    const double v = (k & 1) == 0 ? sinKernel(r, z) : cosKernel(z);
    return (k & 2) == 0 ? v : -v;
}

// The ray's half-width w and its two scales (π/(2w) on the facing arc,
// π/(1 − 2w) elsewhere) and mirror sign s.
inline MouthView viewMouth(double phi, const RayPath& ray) noexcept
{
    constexpr double pi = std::numbers::pi;
    const double w = ray.halfWidthTurns;
    const double s = ray.sign;
    if (phi <= w)
    {
        const double theta = (phi - w) * ray.edgeScale;
        return {s * mouthSine(theta), s * theta};
    }
    if (phi < 1.0 - w)
    {
        const double theta = (phi - w) * ray.middleScale;
        return {s * mouthSine(theta), s * theta};
    }
    const double theta = (phi - 1.0 + w) * ray.edgeScale;
    return {-s * mouthSine(theta), s * theta - pi};
}

// A delay in samples held inside what the input ring can give; NaN reads as 0.
inline double clampDelay(double samples) noexcept
{
    if (!(samples > 0.0)) return 0.0;
    return samples < kMaxDelaySamples ? samples : kMaxDelaySamples;
}

// Delay (samples) of a ray distanceM long while the mouth stands at
// `projection` along it. The simple model measures from the microphone, not
// from the mouth.
inline double rayDelaySamples(RotorModel model, double projection, double distanceM,
                              double fmRadiusM, double micDistanceM,
                              double samplesPerMetre) noexcept
{
    if (model == RotorModel::Full)
        return clampDelay((projection * fmRadiusM + distanceM) * samplesPerMetre);
    return clampDelay((projection * fmRadiusM + distanceM - micDistanceM + 2.0 * fmRadiusM) *
                      samplesPerMetre);
}

// Cubic read of the input ring `delay` samples before write index w, for a
// delay held inside [0, kMaxDelaySamples] (clampDelay): the position then
// lies in [4, 2·size), so a mask does the wrapping. Same result as
// cubicRingRead, without its general reduction (a division per read, the
// largest cost of a ray).
inline double readInputRing(const double* ring, unsigned w, double delay) noexcept
{
    const double pos = static_cast<double>(w + kInputRingSize) - delay;
    const unsigned whole = static_cast<unsigned>(pos);
    const double d = flushTiny(pos - whole, kSmootherGuard);
    const unsigned k = (whole - 1) & kInputRingMask;
    return cubic_detail::catmullRom(d, ring[k], ring[k + 1], ring[k + 2], ring[k + 3]);
}

// Linear interpolation around a circular table of `size` entries at position
// pos in [0, size]: the entry after the last is the first.
struct CircularPosition
{
    int i;
    int j;
    double t;
};

inline CircularPosition circularPosition(double pos, int size) noexcept
{
    const int whole = static_cast<int>(pos);
    const int i = whole % size;
    return {i, (i + 1) % size, pos - whole};
}
