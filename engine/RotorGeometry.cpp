/*
 * Builds the geometry the rotor models share. cabinetFor fixes the wall distances and corner
 * angles, and viewMicrophone uses them to place the microphone and pick the region it sees.
 * rayPath turns an image source and that view into a ray's length, direction and mouth half-width.
 * buildAttenuationTable fills the distance law, and levelScaleFor reads it at the front ray to
 * normalise the level, so it needs a built table and a front ray.
 */
#include "engine/RotorGeometry.h"

#include "engine/CubicReaders.h"

#include <algorithm>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Back wall and the two side walls of the cabinet, metres from the axis.
constexpr double kBackWallM = 0.235;
constexpr double kNearSideWallM = 0.24;
constexpr double kFarSideWallM = 0.43;

// The attenuation table is normalised at kAttenuationReferenceM and steps by
// kTableStepM per entry.
constexpr double kReferenceM = kAttenuationReferenceM;
constexpr double kTableStepM = 0.01;
constexpr double kEntriesPerMetre = kAttenuationEntriesPerMetre;

// Mean projection of the front ray: the mouth's average offset towards the
// microphone, 2/π for a half-width of 0 falling by 8/π per turn of width.
constexpr double kMeanProjection = 0.6366;
constexpr double kMeanProjectionSlope = 2.546;

// Smallest table value a level scale divides by.
constexpr double kMinTableLevel = 1e-30;
} // namespace

Cabinet cabinetFor(double flip) noexcept
{
    Cabinet c;
    c.wallX = kBackWallM;
    c.wallY1 = flip > 0.0 ? kNearSideWallM : kFarSideWallM;
    c.wallY2 = flip > 0.0 ? kFarSideWallM : kNearSideWallM;
    // Corners in turns: atan(0.24/0.235)/2π ≈ 0.127 and atan(0.43/0.235)/2π ≈ 0.170.
    c.cornerA = std::atan(c.wallY1 / kBackWallM) / kTwoPi;
    c.cornerB = std::atan(c.wallY2 / kBackWallM) / kTwoPi;
    return c;
}

MicrophoneView viewMicrophone(double angleTurns, double distanceM, const Cabinet& cabinet) noexcept
{
    MicrophoneView v;
    // Exactly ±0.25 still counts as in front.
    v.sideSign = (angleTurns < -0.25 || angleTurns > 0.25) ? -1.0 : 1.0;
    v.x = cabinet.wallX * v.sideSign;
    v.y1 = cabinet.wallY1 * v.sideSign;
    v.y2 = cabinet.wallY2 * v.sideSign;

    // Angle 0 puts the microphone at (0, −R).
    const double theta = (angleTurns - 0.25) * kTwoPi;
    v.micX = std::cos(theta) * distanceM;
    v.micY = std::sin(theta) * distanceM;

    const double r = std::max(std::hypot(v.micX, v.micY), kMinRayLengthM);
    // o is the microphone's angle off the facing axis in turns, negative when micX > 0; angle 0
    // gives o = 0, which lands in region 1.
    double o = std::acos(clampUnit(-v.micY * v.sideSign / r)) / kTwoPi;
    if (v.micX > 0.0) o = -o;
    if (o <= cabinet.cornerA)
        v.region = o >= -cabinet.cornerB ? 1 : 2;
    else
        v.region = 0;
    // Behind the rotor the walls are mirrored, so regions 0 and 2 swap.
    if (v.sideSign < 0.0 && v.region != 1) v.region = 2 - v.region;
    return v;
}

RayPath rayPath(double sourceX, double sourceY, double sx, double s, const MicrophoneView& mic,
                double amRadiusM) noexcept
{
    RayPath ray;
    const double dx = sourceX - mic.micX;
    const double dy = sourceY - mic.micY;
    ray.distanceM = std::max(std::hypot(dx, dy), kMinRayLengthM);
    ray.directionTurns = std::acos(clampUnit(dy / ray.distanceM)) / kTwoPi;
    // Direction is measured from the +y axis; sx chooses which side counts as negative.
    if ((mic.micX - sourceX) * sx > 0.0) ray.directionTurns = -ray.directionTurns;
    ray.halfWidthTurns =
        std::max(std::acos(clampUnit(amRadiusM / ray.distanceM)) / kTwoPi, kMinHalfWidthTurns);
    ray.sign = s;
    ray.edgeScale = std::numbers::pi / (2.0 * ray.halfWidthTurns);
    // halfWidthTurns never exceeds 0.25, so the divisor stays at or above 0.5.
    ray.middleScale = std::numbers::pi / (1.0 - 2.0 * ray.halfWidthTurns);
    return ray;
}

void buildAttenuationTable(AttenuationTable& table, double amRadiusM, double exponent,
                           double attenuationDistanceM, double decayExp) noexcept
{
    const double start = kReferenceM - amRadiusM;
    table[0] = std::pow(amRadiusM / kReferenceM, exponent);
    double previous = start;
    for (int i = 1; i < kAttenuationSize; ++i)
    {
        const double p = start + kTableStepM * i;
        const double e = p < start + attenuationDistanceM
                             ? 1.0 - std::pow((p - start) / attenuationDistanceM, decayExp)
                             : 0.0;
        // Each step multiplies by (previous/p)^(e·exponent); once p passes attenuationDistanceM, e
        // is 0 and every later entry repeats the last.
        table[i] = table[i - 1] * std::pow(previous / p, e * exponent);
        previous = p;
    }
}

double levelScaleFor(const AttenuationTable& table, const RayPath& front, double amRadiusM,
                     double power) noexcept
{
    // A half-width of 0.25 gives about 0, and a half-width of 0 gives 2/π.
    const double meanProjection =
        (kMeanProjection - kMeanProjectionSlope * front.halfWidthTurns) * front.sign;
    const double pos =
        (amRadiusM + front.distanceM - meanProjection * amRadiusM - kReferenceM) * kEntriesPerMetre;
    const double level =
        std::max(cubicTableRead(pos, table.data(), kAttenuationLast), kMinTableLevel);
    return std::pow(1.0 / level, power);
}

RotorPoint micPositionFor(double angleTurns, double distanceM, double amRadiusM) noexcept
{
    const double theta = (angleTurns - 0.25) * kTwoPi;
    // Angle 0 gives θ = −π/2, so the point is (0, −distance/amRadius).
    const double scale = distanceM / amRadiusM;
    return {std::cos(theta) * scale, std::sin(theta) * scale};
}
