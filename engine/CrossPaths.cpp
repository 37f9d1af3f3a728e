/*
 * Turns settings, the internal rate and the rotor microphone positions into cross-path targets,
 * and sets the sources' low-pass poles. Each setter here writes target_ only. The values read()
 * uses reach those targets through smooth(), or at once through snapToTargets(). Delays count
 * internal-rate samples, the rate the rings are written at.
 */
#include "CrossPaths.h"

#include "engine/DrumRotor.h"
#include "engine/HornRotor.h"
#include "engine/RotorGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kHornAboveDrumM = CrossPaths::kStoreyM;
constexpr double kHornAboveDrumSquared = kHornAboveDrumM * kHornAboveDrumM;
// The assert pins the square's exact value, so a change of kStoreyM stops the build until this
// constant is rechecked.
static_assert(kHornAboveDrumSquared == 0.5929);
// Cutoffs of the sources' one-pole smoothing.
constexpr double kDrumSourceCutoffHz = 3200.0;
constexpr double kHornSourceCutoffHz = 4500.0;
// Two samples short of the ring, so that the read and the sample after it
// stay behind the write position.
constexpr double kMaxDelay = CrossPaths::kRingSize - 2;

double clampRingDelay(double samples) noexcept
{
    // A negative delay, or NaN (which fails the comparison), reads the newest sample. A delay of
    // 10000 samples becomes 8190.
    return samples >= 0.0 ? std::min(samples, kMaxDelay) : 0.0; // also NaN
}
} // namespace

CrossPaths::CrossPaths() noexcept
{
    clearRings();
}

void CrossPaths::setGainTargets(double drumToHorn, double hornToDrum, double portToHorn,
                                double portToDrum) noexcept
{
    target_[kDrumToHornGain] = drumToHorn;
    target_[kHornToDrumGain] = hornToDrum;
    target_[kPortToHornGain] = portToHorn;
    target_[kPortToDrumGain] = portToDrum;
}

void CrossPaths::setInternalRate(double hz) noexcept
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // This is the pole of a one-pole low-pass at the cutoff: at an 88.2 kHz internal rate,
    // exp(-2π·3200/88200) ≈ 0.796.
    drumCoeff_ = std::exp(-kTwoPi * kDrumSourceCutoffHz / hz);
    hornCoeff_ = std::exp(-kTwoPi * kHornSourceCutoffHz / hz);
}

void CrossPaths::clearRings() noexcept
{
    drum_.fill(0.0);
    horn_.fill(0.0);
    port_.fill(0.0);
    write_ = 0;
}

void CrossPaths::updateGeometry(const HornRotor& hornMic1, const HornRotor& hornSource,
                                const DrumRotor& drumMic, const DrumRotor& drumSource,
                                double internalRate) noexcept
{
    const double samplesPerMetre = internalRate * kSecondsPerMetre;
    const double x0 = hornSourceAmRadius_;
    auto& t = target_;

    // The port opens below the drum, under its centre.
    const auto [dx, dy] = drumMic.micPosition();
    const double a = std::sqrt(dx * dx + dy * dy);
    t[kLevelPortToDrum] = drumSource.attenuationAt(a);
    t[kDelayPortToDrum] = clampRingDelay(a * samplesPerMetre);

    // The horn source sits x0 off the axis, one storey up.
    const double f = std::sqrt((dx - x0) * (dx - x0) + dy * dy + kHornAboveDrumSquared);
    t[kLevelHornToDrum] = hornSource.attenuationAt(f);
    // Only the path beyond the storey is delayed, since the source model already hears its rotor
    // from that height. A microphone on the axis with x0 = 0.2 m lies 0.7956 m away, so its delay
    // covers 0.0256 m.
    t[kDelayHornToDrum] = clampRingDelay((f - kHornAboveDrumM) * samplesPerMetre);

    const auto [hx, hy] = hornMic1.micPosition();
    const double l = std::sqrt((hx - x0) * (hx - x0) + hy * hy + kHornAboveDrumSquared);
    t[kLevelHornToHorn] = hornSource.attenuationAt(l);
    t[kDelayHornToHorn] = clampRingDelay((l - kHornAboveDrumM) * samplesPerMetre);

    const double o = std::sqrt(hx * hx + hy * hy + kHornAboveDrumSquared);
    t[kLevelDrumToHorn] = drumSource.attenuationAt(o);
    // The port shares the drum source's level, but its delay takes the whole distance o, with no
    // storey subtracted as for the drum path.
    t[kLevelPortToHorn] = t[kLevelDrumToHorn];
    t[kDelayPortToHorn] = clampRingDelay(o * samplesPerMetre);
    t[kDelayDrumToHorn] = clampRingDelay((o - kHornAboveDrumM) * samplesPerMetre);
}
