/*
 * Runs the per-sample path of a rotary-speaker model: the amplifier and equaliser, a split into a
 * drum path and a high-passed horn path with filter banks, the horn and drum rotor models joined
 * by cross paths and a bass-reflex port, a room, per-microphone filters and a stereo sum. That wet
 * result is cross-faded with a low-passed dry copy of the input by the update fade. Settings
 * arrive from ControlValues through the apply and refresh methods. The smoothed ones are written
 * to target_, and frame() moves value_ toward target_ every host sample. process() keeps running
 * state in a local copy for the whole block and writes it back at the end.
 */
#include "EngineCore.h"

#include "engine/EngineControls.h"
#include "engine/MotorNoise.h"
#include "engine/OnePole.h"
#include "engine/SampleRate.h"
#include "engine/SetupPresets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

// The horn path after the crossover runs at 64 times (+36 dB) the "Horn
// Gain" level.
constexpr double kHornPathGain = 64.0;
// The sum of the three microphones is taken down by 6 dB: 10^(-6/20).
constexpr double kMinusSixDb = 0.50118723362;
// First-order crossover: 0.005^(500/r) = e^(-2π·421.6/r), a high-pass near 421.6 Hz.
constexpr double kCrossoverBase = 0.005;
// Worked number: at an internal rate of 44100 Hz the crossover pole is 0.005^(500/44100) ≈ 0.942.
constexpr double kCrossoverExponentHz = 500.0;
// One-pole smoothing of the dry signal the update fade plays.
constexpr double kDryCutoffHz = 3000.0;
// The port resonance is driven 8 times louder than the amplifier output
// (into its saturation) and given out 8 times louder again.
constexpr double kPortInputGain = 8.0;
constexpr double kPortOutputGain = 8.0;
// Cutoff limits of the microphone high-pass and the drum low-pass.
constexpr double kMinFilterHz = 20.0;
constexpr double kDrumLowPassBase = 0.005; // pole 0.005^(f/r)
// The source rotors' microphones stand at this distance with angle zero (see placement).
constexpr double kSourceMicDistanceM = CrossPaths::kStoreyM;

// Time constants.
constexpr double kSmoothingSec = 0.03;
// Decay time of the modulation indicator; setHostRate turns it into a per-host-sample coefficient.
constexpr double kModIndicatorSec = 0.5;

// Equal-power panorama of a normalised position (0 left, 1 right).
double panLeft(double p) noexcept
{
    // Equal power: at p = 0.5 both sides are sin(π/4) ≈ 0.707, and left² + right² = 1 at every
    // position.
    return std::sin((1.0 - p) * std::numbers::pi * 0.5);
}
double panRight(double p) noexcept
{
    return std::sin(p * std::numbers::pi * 0.5);
}

// Where a rotor model's microphone stands.
struct MicPlacement
{
    double angleTurns;
    double distanceM;
};

MicPlacement placement(HornRole role, const ControlValues& s) noexcept
{
    switch (role)
    {
    case HornRole::Mic1:
        return {s.hornMic1Angle.load(kRelaxed), s.hornMic1Distance.load(kRelaxed)};
    case HornRole::Mic2:
        return {s.hornMic2Angle.load(kRelaxed), s.hornMic2Distance.load(kRelaxed)};
    // The source horn, and any out-of-range role, gets the fixed source placement below.
    case HornRole::Source:
    case HornRole::kCount:
        break;
    }
    return {0.0, kSourceMicDistanceM};
}

MicPlacement placement(DrumRole role, const ControlValues& s) noexcept
{
    // Every drum role other than Mic is the source drum.
    if (role == DrumRole::Mic)
        return {s.drumMicAngle.load(kRelaxed), s.drumMicDistance.load(kRelaxed)};
    return {0.0, kSourceMicDistanceM};
}

// What each rotor kind takes from its block-start acoustics.
template <class Rotor> void applyAcoustics(Rotor& r, const ControlValues::Acoustics& a) noexcept
{
    // Saturation is part of Acoustics but is not applied here; applySaturation handles it, because
    // it also reaches the horn banks and the port.
    r.setFmRadius(a.fmRadius.load(kRelaxed));
    r.setReflectionCoeff(a.reflectionCoeff.load(kRelaxed));
    r.setReflectionLpf(a.reflectionLpf.load(kRelaxed));
    r.setStaticFilterCutoff(a.staticCutoff.load(kRelaxed));
}

// What each rotor kind takes from its microphone and shape settings before
// its geometry is rebuilt: the flip before the radius (the cabinet follows
// the flip). The radius is read once by the caller, which may pass it on.
template <class Rotor>
void applyShape(Rotor& r, const MicPlacement& mic, const ControlValues::Shape& shape,
                double amRadius) noexcept
{
    r.setMicAngle(mic.angleTurns);
    r.setMicDistance(mic.distanceM);
    r.setFlip(shape.flip.load(kRelaxed));
    r.setAmRadius(amRadius);
    r.setAttenuation(shape.attenuation.load(kRelaxed));
    r.setAttenuationDistance(shape.attenuationDistance.load(kRelaxed));
    r.setAttenuationDecayExp(shape.decayExp.load(kRelaxed));
}
} // namespace

// Three horns (two Full models with left and right noise, one Simple) and two drums (one Full, one
// Simple); every filter is first designed at kFallbackSampleRateHz.
EngineCore::EngineCore()
    : horns{HornRotor(RotorModel::Full, MotorNoise::Kind::HornLeft),
            HornRotor(RotorModel::Full, MotorNoise::Kind::HornRight),
            HornRotor(RotorModel::Simple)},
      drums{DrumRotor(RotorModel::Full), DrumRotor(RotorModel::Simple)}
{
    // Copies a bank table entry's design, bias and enable flag. The saturation amount itself is
    // set later by applySaturation.
    auto build = [](BiquadFilter& f, const BankFilter& s)
    {
        f = BiquadFilter(kFallbackSampleRateHz, s.type, s.frequencyHz, s.q, s.gainDb);
        f.setSaturationBias(kBankSaturationBias);
        f.setEnabled(s.enabled);
    };
    for (int i = 0; i < kHornBankASize; ++i)
        build(bankASources[i], kHornBankA[i]);
    for (int i = 0; i < kHornBankBSize; ++i)
        build(bankBSources[i], kHornBankB[i]);
    // A +6 dB low shelf at 250 Hz that the drum path's input passes through in splitForRotors.
    drumShelf = BiquadFilter(kFallbackSampleRateHz, FilterType::LowShelf, 250.0, 0.5, 6.0);
    drumShelf.setEnabled(true);
    // The port resonance saturates symmetrically: a bias here would turn
    // into a constant offset at the resonator's output.
    portFilter = BiquadFilter(kFallbackSampleRateHz, FilterType::BandPass, 70.0, 9.0, 0.0);
    portFilter.setEnabled(true);
    // Both microphone high-passes start parked at the 20 Hz floor; applyFilters moves them.
    for (BiquadFilter* f : {&micHpf1, &micHpf2})
    {
        *f = BiquadFilter(kFallbackSampleRateHz, FilterType::HighPass2, kMinFilterHz, 0.5, 0.0);
        f->setEnabled(true);
    }
    // Until the first full reset the smoothing runs at the default rate.
    smoothCoeff_ = smoothingCoefficient(kSmoothingSec, kFallbackSampleRateHz);
}

// ---- settings ----

void EngineCore::applyEq(const ControlValues& s) noexcept
{
    eq.setPresence(s.eqPresenceDb.load(kRelaxed), s.eqPresenceQ.load(kRelaxed));
    eq.setLoMid(s.eqLoMidDb.load(kRelaxed), s.eqLoMidQ.load(kRelaxed));
    eq.setTopShelf(s.eqTopShelfDb.load(kRelaxed));
    eq.setBottom(s.eqBottomDb.load(kRelaxed));
    room.setColour(s.roomColour.load(kRelaxed));
}

void EngineCore::applyFilters(const ControlValues& s) noexcept
{
    // "Off" never removes a filter. It parks the filter (HPF at 20 Hz, LPF at half rate) and sets
    // a 0/1 switch target that microphoneFilters cross-fades, so toggling glides over the
    // smoothing time. For example, 10 Hz clamps to 20 Hz, and 30000 Hz at r = 44100 clamps to
    // 22050 Hz.
    const double r = rates.internalRate();
    const double halfRate = 0.5 * r;

    const double hpf = s.hornHighPassHz.load(kRelaxed);
    const bool hpfOn = hpf > 0.0;
    const double hpfHz = hpfOn ? std::clamp(hpf, kMinFilterHz, halfRate) : kMinFilterHz;
    micHpf1.setFrequency(hpfHz);
    micHpf2.setFrequency(hpfHz);
    target_[kHpfOn] = hpfOn ? 1.0 : 0.0;

    const double lpf = s.drumLowPassHz.load(kRelaxed);
    const bool lpfOn = lpf > 0.0;
    const double lpfHz = lpfOn ? std::clamp(lpf, kMinFilterHz, halfRate) : halfRate;
    // Worked number: 1000 Hz at r = 44100 gives a pole of 0.005^(0.0227) ≈ 0.887; Off (r/2) gives
    // 0.005^0.5 ≈ 0.071, which barely smooths.
    drumLpfCoeff_ = flushTiny(std::pow(kDrumLowPassBase, lpfHz / r), kSmootherGuard);
    target_[kLpfOn] = lpfOn ? 1.0 : 0.0;
}

void EngineCore::applyMotors(const ControlValues& s) noexcept
{
    // A generic lambda so the same steps serve both HornRotor and DrumRotor.
    auto applyMotor = [&](auto& m, const ControlValues::Motor& set)
    {
        m.setSlowSpeed(set.slowSpeed.load(kRelaxed));
        m.setFastSpeed(set.fastSpeed.load(kRelaxed));
        m.setAccelTime(set.accelTime.load(kRelaxed));
        m.setDecelTime(set.decelTime.load(kRelaxed));
        // The lever first: while braked it is only stored, and releasing
        // the brake then applies it.
        m.setLever(s.lever.load(kRelaxed));
        m.setBrake(s.brake.load(kRelaxed));
    };
    // All three horns share one set of motor values; both drums share the other.
    forEachHorn([&](HornRotor& h) { applyMotor(h, s.horn); });
    forEachDrum([&](DrumRotor& r) { applyMotor(r, s.drum); });
}

void EngineCore::applyHornAcoustics(const ControlValues& s) noexcept
{
    const ControlValues::Acoustics& a = s.hornAcoustics;
    // Reads the ray gain at the slot whose index is the enum's value, so HornRay's order must
    // match hornRayGains.
    auto ray = [&](HornRay r) { return s.hornRayGains[static_cast<int>(r)].load(kRelaxed); };
    forEachHorn(
        [&](HornRotor& h)
        {
            applyAcoustics(h, a);
            h.setAmplitudeFloor(s.hornAmplitudeFloor.load(kRelaxed));
            // The gains are written in place through the reference the rotor returns.
            HornRayGains& g = h.rayGains();
            g.front = ray(HornRay::Front);
            g.backSides = ray(HornRay::BackSides);
            g.backRight = ray(HornRay::BackRight);
            g.backLeft = ray(HornRay::BackLeft);
            g.lbr = ray(HornRay::Lbr);
            g.rbl = ray(HornRay::Rbl);
            g.misc = ray(HornRay::Misc);
            g.zAxis = ray(HornRay::ZAxis);
            g.staticRay = ray(HornRay::Static);
        });
}

void EngineCore::applyDrumAcoustics(const ControlValues& s) noexcept
{
    const ControlValues::Acoustics& a = s.drumAcoustics;
    auto ray = [&](DrumRay r) { return s.drumRayGains[static_cast<int>(r)].load(kRelaxed); };
    forEachDrum(
        [&](DrumRotor& r)
        {
            applyAcoustics(r, a);
            DrumRayGains& g = r.rayGains();
            g.front = ray(DrumRay::Front);
            g.backSides = ray(DrumRay::BackSides);
            g.ray3 = ray(DrumRay::Ray3);
            g.ray4 = ray(DrumRay::Ray4);
            g.staticRay = ray(DrumRay::Static);
            g.lowStatic = ray(DrumRay::LowStatic);
        });
    // Only the microphone drum gets the splitter frequency; the source drum keeps its own.
    drum(DrumRole::Mic).setSplitterFrequency(s.drumSplitterHz.load(kRelaxed));
}

void EngineCore::applySaturation(const ControlValues& s) noexcept
{
    // Only sections whose table entry is marked saturates get the amount; every other section gets
    // 0.
    const double hornAmount = s.hornAcoustics.saturation.load(kRelaxed);
    for (int i = 0; i < kHornBankASize; ++i)
        bankASources[i].setSaturation(kHornBankA[i].saturates ? hornAmount : 0.0);
    for (int i = 0; i < kHornBankBSize; ++i)
        bankBSources[i].setSaturation(kHornBankB[i].saturates ? hornAmount : 0.0);
    // splitForRotors runs bankA/bankB, not the source sections, so the changed sections must be
    // passed on again to take effect.
    reloadBanks();
    // "Drum Filter Saturation" also drives the bass-reflex port's resonance.
    const double drumAmount = s.drumAcoustics.saturation.load(kRelaxed);
    portFilter.setSaturation(drumAmount);
    forEachDrum([&](DrumRotor& r) { r.setFilterSaturation(drumAmount); });
}

void EngineCore::applyNoise(const ControlValues& s) noexcept
{
    // Noise levels go to the microphone rotors only; the source rotors' noise is never processed
    // in runRotors.
    const double hornLevel = s.hornNoiseLevel.load(kRelaxed);
    horn(HornRole::Mic1).setNoiseLevel(hornLevel);
    horn(HornRole::Mic2).setNoiseLevel(hornLevel);
    drum(DrumRole::Mic).setNoiseLevel(s.drumNoiseLevel.load(kRelaxed));
    // All three players get the same four volume values.
    for (MotorNoise* n : {horn(HornRole::Mic1).noisePlayer(), horn(HornRole::Mic2).noisePlayer(),
                          drum(DrumRole::Mic).noisePlayer()})
    {
        n->setSlowVolume(s.slowVolume.load(kRelaxed));
        n->setFastVolume(s.fastVolume.load(kRelaxed));
        n->setClickVolume(s.clickVolume.load(kRelaxed));
        n->setAccelVolume(s.accelVolume.load(kRelaxed));
    }
}

void EngineCore::triggerClicks() noexcept
{
    // Uses the same three players as applyNoise, so the source rotors never click.
    for (MotorNoise* n : {horn(HornRole::Mic1).noisePlayer(), horn(HornRole::Mic2).noisePlayer(),
                          drum(DrumRole::Mic).noisePlayer()})
        n->triggerClick();
}

void EngineCore::refreshTargets(const ControlValues& s) noexcept
{
    amp.setInputGain(s.inputGain.load(kRelaxed));
    amp.setDrive(s.drive.load(kRelaxed));
    amp.setPostDriveGain(s.postDriveGain.load(kRelaxed));
    amp.setType(s.ampType.load(kRelaxed));
    room.setWet(s.ambienceLevel.load(kRelaxed));

    auto& t = target_;
    // Worked number: a Horn Gain of 1.0 gives a target of 64, i.e. +36 dB on the horn path.
    t[kHornInputGain] = kHornPathGain * s.hornGain.load(kRelaxed);
    t[kDrumInputGain] = s.drumGain.load(kRelaxed);
    t[kHornMicGain] = s.hornMicGain.load(kRelaxed);
    t[kDrumMicGain] = s.drumMicGain.load(kRelaxed);
    t[kMic2Gain] = s.hornMic2Gain.load(kRelaxed);
    cross.setGainTargets(s.drumToHornGain.load(kRelaxed), s.hornToDrumGain.load(kRelaxed),
                         s.portToHornGain.load(kRelaxed), s.portToDrumGain.load(kRelaxed));
    // The sines only when a position moved.
    auto pan = [&](double position, double& last, int left)
    {
        if (position == last) return;
        last = position;
        t[left] = panLeft(position);
        t[left + 1] = panRight(position);
    };
    pan(s.hornMic1Pan.load(kRelaxed), pan1_, kPan1L);
    pan(s.hornMic2Pan.load(kRelaxed), pan2_, kPan2L);
    pan(s.drumMicPan.load(kRelaxed), panD_, kPanDL);
    // Neither value is smoothed: a change takes effect at once from the next frame.
    noiseMix_ = s.noiseMix.load(kRelaxed);
    ampOnly_ = s.ampOnly.load(kRelaxed);
}

void EngineCore::applySetupLevels(const SetupPreset& preset) noexcept
{
    // setupGain_ is a plain scalar, not a smoothed target, so a Setup change steps the horn
    // microphones' level.
    setupGain_ = preset.setupGain;
    target_[kSpreadA] = kNoiseSpreadA;
    target_[kSpreadB] = kNoiseSpreadB;
}

void EngineCore::applyHornGeometry(HornRole role, const ControlValues& s) noexcept
{
    // The radius is loaded once, so the source horn and the cross paths get the same value even if
    // a setter stores a new one in between.
    HornRotor& h = horn(role);
    const ControlValues::Shape& shape = s.hornShape;
    const double amRadius = shape.amRadius.load(kRelaxed);
    applyShape(h, placement(role, s), shape, amRadius);
    if (role == HornRole::Source) cross.setHornSourceAmRadius(amRadius);
    h.setOpenBackMode(shape.openBackMode.load(kRelaxed));
    // Rebuilt last so it sees every setting written above.
    h.updateGeometry();
}

void EngineCore::applyDrumGeometry(DrumRole role, const ControlValues& s) noexcept
{
    DrumRotor& r = drum(role);
    const ControlValues::Shape& shape = s.drumShape;
    applyShape(r, placement(role, s), shape, shape.amRadius.load(kRelaxed));
    r.updateGeometry();
}

void EngineCore::applyRoomShape(const ControlValues& s) noexcept
{
    room.setRoomSize(s.roomSize.load(kRelaxed));
    room.setVirtualSize(s.virtualRoomSize.load(kRelaxed));
    room.setLrDelay(s.roomLrDelay.load(kRelaxed));
    room.setMainCutoff(s.roomMainCutoff.load(kRelaxed));
    room.setCrossCutoff(s.roomCrossCutoff.load(kRelaxed));
}

void EngineCore::setUpRoom(const ControlValues& s) noexcept
{
    // The shape values are set first because setupRoom builds the room from them.
    applyRoomShape(s);
    room.setupRoom();
}

void EngineCore::updateNetwork() noexcept
{
    // Only horn Mic1, the source horn and both drums feed the network; it reads the rotors, so it
    // belongs after their geometry is rebuilt.
    cross.updateGeometry(horn(HornRole::Mic1), horn(HornRole::Source), drum(DrumRole::Mic),
                         drum(DrumRole::Source), rates.internalRate());
}

// ---- rates and resets ----

void EngineCore::setHostRate(double hz) noexcept
{
    // These coefficients are used in frame(), which runs once per host sample, so they come from
    // the host rate, not the internal rate.
    smoothCoeff_ = smoothingCoefficient(kSmoothingSec, hz);
    modIndicatorCoeff_ = static_cast<float>(smoothingCoefficient(kModIndicatorSec, hz));
    amp.setHostRate(hz);
}

void EngineCore::setInternalRate(double hz) noexcept
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // The crossover and the cross paths run inside rotarySection, at the internal rate.
    crossoverCoeff_ = std::pow(kCrossoverBase, kCrossoverExponentHz / hz);
    cross.setInternalRate(hz);
    dryCoeff_ = std::exp(-kTwoPi * kDryCutoffHz / hz);
}

void EngineCore::snapToTargets() noexcept
{
    // Jumps every smoothed value to its target, so no glide follows a reset.
    value_ = target_;
    cross.snapToTargets();
    amp.snapToTargets();
}

void EngineCore::resetState() noexcept
{
    clearBanks();
    Running& s = running_;
    // hp and aPrev are cleared together, so the crossover's first difference starts from a zero
    // input.
    s.hp = s.aPrev = 0.0;
    cross.resetSources();
    s.dryL = s.dryR = 0.0;
    s.lpD = 0.0;
    rates.prepareOutputFilters();
    // Every filter snaps to its design; the histories go on (the port and
    // the equaliser would otherwise restart from silence at every fade-in),
    // except a value that is not finite.
    eq.setGliding(false);
    eq.jumpToTarget();
    forEachCoreFilter(
        [](BiquadFilter& f)
        {
            f.setSnap(true);
            f.jumpToTarget();
        });
    room.snapColour();
    forEachHorn([](HornRotor& h) { h.resetState(); });
    forEachDrum([](DrumRotor& r) { r.resetState(); });
    clearFilterHistories(HistoryClear::NonFinite);
}

void EngineCore::clearFilterHistories(HistoryClear which) noexcept
{
    eq.clearHistory(which);
    forEachCoreFilter([which](BiquadFilter& f) { f.clearHistory(which); });
    room.clearColourHistory(which);
    rates.clearFilterHistory(which);
    forEachHorn([which](HornRotor& h) { h.clearFilterHistory(which); });
    forEachDrum([which](DrumRotor& r) { r.clearFilterHistory(which); });
    amp.clearDcState(which);
}

void EngineCore::reloadBanks() noexcept
{
    // Four sections per cascade.
    for (int c = 0; c < 3; ++c)
        bankA[c].load(bankASources[4 * c], bankASources[4 * c + 1], bankASources[4 * c + 2],
                      bankASources[4 * c + 3]);
    for (int c = 0; c < 2; ++c)
        bankB[c].load(bankBSources[4 * c], bankBSources[4 * c + 1], bankBSources[4 * c + 2],
                      bankBSources[4 * c + 3]);
}

void EngineCore::clearBanks() noexcept
{
    for (MultiFilter& m : bankA)
        m.clear();
    for (MultiFilter& m : bankB)
        m.clear();
}

// ---- per sample ----

EngineFrame EngineCore::frame(Running& s, double fade, double inL, double inR) noexcept
{
    // Smoothing advances every host sample, including samples where the rotary section does not
    // run.
    amp.advance();
    for (int k = 0; k < kSmoothedCount; ++k)
        value_[k] = smoothTowards(value_[k], target_[k], smoothCoeff_);
    cross.smooth(smoothCoeff_);
    // The indicator moves toward zero by the fraction modIndicatorCoeff_ each sample.
    s.modIndicator = (0.0f - s.modIndicator) * modIndicatorCoeff_ + s.modIndicator;

    // The stereo input is made mono, amplified and equalised; this one signal feeds both the
    // amp-only output and the rotors.
    const double a = eq.process(amp.amplify(amp.monoInput(inL, inR)));

    // Dry copy at half the input gain per side, low-passed. A fade of 1 plays only this; 0.25
    // gives 0.75 wet and 0.25 dry.
    const double dryGain = 0.5 * amp.inputGain();
    s.dryL = onePoleLowPass(s.dryL, dryGain * inL, dryCoeff_);
    s.dryR = onePoleLowPass(s.dryR, dryGain * inR, dryCoeff_);
    const double wet = 1.0 - fade;
    // Amp-only skips the rotors and the rate converter, so their states do not advance.
    if (ampOnly_) return {wet * a + fade * s.dryL, wet * a + fade * s.dryR};

    double rotorIn;
    EngineFrame rotor{0.0, 0.0};
    // decimate reports whether an internal-rate sample is ready. interpolate still runs every host
    // sample, getting zeros on samples without one.
    if (rates.decimate(a, rotorIn)) rotor = rotarySection(s, rotorIn);
    const RateConverter::Frame out = rates.interpolate(rotor.left, rotor.right);
    return {wet * out.left + fade * s.dryL, wet * out.right + fade * s.dryR};
}

EngineFrame EngineCore::rotarySection(Running& s, double a) noexcept
{
    // The cross paths are read before the rotors run and written after, so what the rotors hear
    // this sample was written on earlier samples.
    const RotorInputs in = splitForRotors(s, a);
    const CrossPaths::Taps heard = cross.read();
    const RotorOutputs r = runRotors(in);
    feedCrossPaths(in, a);

    const auto& v = value_;
    // Worked number: HGain 1, setupGain 1 and Mic2 Gain 1.174 give horn levels 1 and 1.174.
    const double hornLevel = v[kHornMicGain] * setupGain_;
    const Mics level{hornLevel, hornLevel * v[kMic2Gain], v[kDrumMicGain]};
    const Mics direct{(0.5 * r.horn1 + heard.toHorn) * level.horn1,
                      (0.5 * r.horn2 + heard.toHorn) * level.horn2,
                      (heard.toDrum + r.drum + r.drumLow) * level.drum};
    return microphoneFilters(s, addRoom(direct, r, level));
}

inline EngineCore::RotorInputs EngineCore::splitForRotors(Running& s, double a) noexcept
{
    const auto& v = value_;
    const double drumIn = drumShelf.processPlain(a) * v[kDrumInputGain];
    // First-order high-pass c·hp + (a − aPrev): for a constant input the difference is zero and hp
    // decays by c each sample, so no DC reaches the horns.
    s.hp = flushTiny(s.hp * crossoverCoeff_ + (a - s.aPrev), kSmootherGuard);
    s.aPrev = a;
    const double hornIn = s.hp * v[kHornInputGain];
    // The three bankA cascades feed both microphone horns; the two bankB cascades feed only the
    // source horn.
    const double hornA = bankA[2].process(bankA[1].process(bankA[0].process(hornIn)));
    const double hornB = bankB[1].process(bankB[0].process(hornIn));
    return {drumIn, hornA, hornB};
}

inline EngineCore::RotorOutputs EngineCore::runRotors(const RotorInputs& in) noexcept
{
    HornRotor& mic1 = horn(HornRole::Mic1);
    HornRotor& mic2 = horn(HornRole::Mic2);
    DrumRotor& drumMic = drum(DrumRole::Mic);
    RotorOutputs r{};
    r.drum = drumMic.process(in.drum);
    r.drumLow = drumMic.lowOutput();
    r.noiseDrum = drumMic.noisePlayer()->process();
    r.horn1 = mic1.process(in.hornMics);
    r.horn2 = mic2.process(in.hornMics);
    // Each horn's motor noise is halved; the drum's is not.
    r.noise1 = 0.5 * mic1.noisePlayer()->process();
    r.noise2 = 0.5 * mic2.noisePlayer()->process();
    return r;
}

inline void EngineCore::feedCrossPaths(const RotorInputs& in, double a) noexcept
{
    // The source rotors' outputs only feed the cross paths, never the microphone sum directly.
    const double drumSource = drum(DrumRole::Source).process(in.drum);
    const double hornSource = horn(HornRole::Source).process(in.hornSource);
    // Net port gain is 8 × 8 = 64 times the drum gain in the linear range; the 8 at the input is
    // what drives the resonance into its saturation.
    const double port =
        portFilter.processSaturating(kPortInputGain * a) * value_[kDrumInputGain] * kPortOutputGain;
    cross.write(drumSource, hornSource, port);
}

// The microphones and the motor noise into the room, and the room's return
// added back at each microphone's level.
inline EngineCore::Mics EngineCore::addRoom(const Mics& direct, const RotorOutputs& r,
                                            const Mics& level) noexcept
{
    const auto& v = value_;
    const double spreadA = v[kSpreadA];
    const double spreadB = v[kSpreadB];
    // Each side gets its own horn's noise at spreadB plus the other horn's at spreadA.
    const double noiseL = spreadB * r.noise1 + spreadA * r.noise2;
    const double noiseR = spreadB * r.noise2 + spreadA * r.noise1;
    const double noiseD = r.noiseDrum;
    // The room send pans each microphone with the same smoothed panorama as the final sum; drum
    // noise goes to both sides.
    const double sendL = direct.horn2 * v[kPan2L] + direct.horn1 * v[kPan1L] +
                         direct.drum * v[kPanDL] + (noiseL + noiseD) * noiseMix_;
    const double sendR = direct.horn2 * v[kPan2R] + direct.horn1 * v[kPan1R] +
                         direct.drum * v[kPanDR] + (noiseR + noiseD) * noiseMix_;
    const Ambience::Frame e = room.process(sendL, sendR);

    const double hornScale1 = horn(HornRole::Mic1).levelScale();
    const double hornScale2 = horn(HornRole::Mic2).levelScale();
    const double drumScale = drum(DrumRole::Mic).levelScale();
    // Horn 1 and the drum take the room's left return, horn 2 its right, each scaled by its
    // rotor's level scale; the noise is added again at the microphone's level.
    return {direct.horn1 + (e.left * hornScale1 + noiseL) * level.horn1,
            direct.horn2 + (e.right * hornScale2 + noiseR) * level.horn2,
            direct.drum + (e.left * drumScale + noiseD) * level.drum};
}

// "HHPF" on the horn microphones and "DLPF" on the drum's, each cross-faded
// in by its smoothed switch; then the stereo sum.
inline EngineFrame EngineCore::microphoneFilters(Running& s, const Mics& m) noexcept
{
    const auto& v = value_;
    const double hpfOn = v[kHpfOn];
    const double lpfOn = v[kLpfOn];
    // Each filter runs even while switched out, so its history is current when it fades in.
    const double horn1 = (1.0 - hpfOn) * m.horn1 + hpfOn * micHpf1.process(m.horn1);
    const double horn2 = (1.0 - hpfOn) * m.horn2 + hpfOn * micHpf2.process(m.horn2);
    s.lpD = onePoleLowPass(s.lpD, m.drum, drumLpfCoeff_);
    const double drumMic = (1.0 - lpfOn) * m.drum + lpfOn * s.lpD;
    // The final stereo sum is taken down by 6 dB.
    return {(horn2 * v[kPan2L] + horn1 * v[kPan1L] + drumMic * v[kPanDL]) * kMinusSixDb,
            (horn2 * v[kPan2R] + horn1 * v[kPan1R] + drumMic * v[kPanDR]) * kMinusSixDb};
}

bool EngineCore::process(std::span<const double> inL, std::span<const double> inR,
                         std::span<EngineFrame> out, FadeRamp& fade) noexcept
{
    // State and fade are worked on as local copies and stored back after the loop, so running_
    // changes once per block.
    Running s = running_;
    FadeRamp f = fade;
    bool finite = true;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double level = f.step();
        // A NaN or Inf from the host would stay in every recursive state forever.
        const double xL = std::isfinite(inL[i]) ? inL[i] : 0.0;
        const double xR = std::isfinite(inR[i]) ? inR[i] : 0.0;
        const EngineFrame y = frame(s, level, xL, xR);
        const bool good = std::isfinite(y.left) && std::isfinite(y.right);
        // A non-finite output sample is replaced by the cleaned input. The false return reports
        // that the output left its range, the case that requestRecovery is for.
        out[i] = good ? y : EngineFrame{xL, xR};
        finite = finite && good;
    }
    running_ = s;
    fade = f;
    return finite;
}
