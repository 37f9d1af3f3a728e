// A long session faster than real time: every setting wanders slowly, the
// lever switches every few seconds, and at regular check points the
// starting settings come back, so that level and rotor speed can be held
// against the first check point and against the set speeds. Faults that
// only hours show (a counter or phase accumulator losing precision, a
// filter state creeping away, a level drifting) surface here.
//
// Length in seconds of audio: ZYL_SOAK_SECONDS (default 600, a tenth of
// that under the sanitizers; docs/RELIABILITY.md gives the three-hour run).
#include "ReliabilitySupport.h"
#include "plugin/RotaryEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

using namespace reliability;

namespace
{

constexpr double kRateHz = 44100.0;
constexpr int kBlock = 256; // 5.8 ms: far less than half a turn of either rotor
constexpr double kWanderSec = 12.0;
constexpr double kLeverEverySec = 3.0;
constexpr double kMeasureSec = 4.0;

class Session
{
  public:
    Session()
    {
        effect.resume();
        for (int i = 0; i < param::kNumIndices; ++i)
            reference[i] = effect.getParameter(i);
        // The shortest motor times keep the settling before each check
        // short; the wandering still visits every time.
        for (int i : {param::kHAccel, param::kHDecel, param::kDAccel, param::kDDecel})
            reference[i] = 0.0f;
    }

    // One block; the output must be finite. Returns the block's energy.
    double block(bool wide)
    {
        double energy = 0.0;
        if (wide)
        {
            chord(dl_, dr_, frame, kRateHz);
            double* in[2] = {dl_.data(), dr_.data()};
            double* out[2] = {dol_.data(), dor_.data()};
            effect.processDoubleReplacing(in, out, kBlock);
            for (int i = 0; i < kBlock; ++i)
                energy += dol_[i] * dol_[i] + dor_[i] * dor_[i];
            finite = finite && allFinite(dol_) && allFinite(dor_);
        }
        else
        {
            chord(fl_, fr_, frame, kRateHz);
            float* in[2] = {fl_.data(), fr_.data()};
            float* out[2] = {fol_.data(), foR_.data()};
            effect.processReplacing(in, out, kBlock);
            for (int i = 0; i < kBlock; ++i)
                energy += double(fol_[i]) * fol_[i] + double(foR_[i]) * foR_[i];
            finite = finite && allFinite(fol_) && allFinite(foR_);
        }
        frame += kBlock;
        return energy;
    }

    // Every setting but the lever and the MIDI channel follows its own slow
    // sine (periods of one to five minutes); the values change every 64
    // blocks, as slow automation does.
    void wander(double seconds, bool wide)
    {
        const long long blocks = static_cast<long long>(seconds * kRateHz / kBlock);
        for (long long k = 0; k < blocks; ++k)
        {
            const double t = static_cast<double>(frame) / kRateHz;
            if (k % 64 == 0)
                for (int i = 0; i < param::kNumIndices; ++i)
                {
                    if (i == param::kLever || i == param::kMIDIchl) continue;
                    const double period = 60.0 + (i * 37) % 240;
                    effect.setParameter(
                        i, static_cast<float>(0.5 + 0.5 * std::sin(2.0 * M_PI * t / period + i)));
                }
            if (static_cast<long long>(t / kLeverEverySec) % 2 != lever_)
            {
                lever_ = 1 - lever_;
                effect.setParameter(param::kLever, static_cast<float>(lever_));
            }
            block(wide);
        }
    }

    struct Check
    {
        double hornRps, drumRps, hornSetRps, drumSetRps, rms;
    };

    // The starting settings back, the lever at `fast`, the rotors settled;
    // then the phase advance over the measuring time.
    Check check(bool fast, bool wide)
    {
        for (int i = 0; i < param::kNumIndices; ++i)
            if (i != param::kLever) effect.setParameter(i, reference[i]);
        lever_ = fast ? 1 : 0;
        effect.setParameter(param::kLever, static_cast<float>(lever_));
        const param::EngineSettings& s = effect.parameterMapping().settings();
        // After t at a constant target, (1/9)^(t / time) of the difference
        // remains: ten time constants leave 1e-9 of it.
        const double slowest = std::max({s.hornAccelSec.load(), s.hornDecelSec.load(),
                                         s.drumAccelSec.load(), s.drumDecelSec.load()});
        const double settleSec = 0.5 + 10.0 * slowest;
        for (long long k = 0; k < static_cast<long long>(settleSec * kRateHz / kBlock); ++k)
            block(wide);

        const RotaryEngine& engine = effect.rotaryEngine();
        PhaseCounter horn(-1), drum(+1); // the horn turns backwards
        horn.start(engine.hornPhase());
        drum.start(engine.drumPhase());
        const long long blocks = static_cast<long long>(kMeasureSec * kRateHz / kBlock);
        double energy = 0.0;
        for (long long k = 0; k < blocks; ++k)
        {
            energy += block(wide);
            horn.add(engine.hornPhase());
            drum.add(engine.drumPhase());
        }
        const double measured = static_cast<double>(blocks * kBlock) / kRateHz;
        return {horn.total() / measured, drum.total() / measured,
                fast ? s.hornFastRps.load() : s.hornSlowRps.load(),
                fast ? s.drumFastRps.load() : s.drumSlowRps.load(),
                std::sqrt(energy / (2.0 * static_cast<double>(blocks * kBlock)))};
    }

    RotaryEffect effect{nullptr};
    std::array<float, param::kNumIndices> reference{};
    bool finite = true;
    long long frame = 0;

  private:
    int lever_ = 0;
    std::vector<float> fl_ = std::vector<float>(kBlock), fr_ = fl_, fol_ = fl_, foR_ = fl_;
    std::vector<double> dl_ = std::vector<double>(kBlock), dr_ = dl_, dol_ = dl_, dor_ = dl_;
};

} // namespace

TEST(Soak, LongSessionKeepsLevelAndRotorSpeeds)
{
    const double lengthSec = secondsFrom("ZYL_SOAK_SECONDS", kSanitized ? 60.0 : 600.0);
    Session session;
    const auto started = std::chrono::steady_clock::now();
    std::array<double, 2> firstRms = {0.0, 0.0};
    int checks = 0;
    for (int round = 0; static_cast<double>(session.frame) / kRateHz < lengthSec; ++round)
    {
        const bool wide = round % 2 == 0;
        const bool fast = round % 4 >= 2;
        session.wander(kWanderSec, wide);
        const Session::Check c = session.check(fast, wide);
        const double atSec = static_cast<double>(session.frame) / kRateHz;
        SCOPED_TRACE(testing::Message()
                     << "check at " << atSec << " s, lever " << (fast ? "fast" : "slow"));
        ASSERT_TRUE(session.finite);
        // The measured speed is the set speed: 1e-6 of it allows for the
        // phase read-back's rounding, not for any drift.
        EXPECT_NEAR(c.hornRps, c.hornSetRps, 1e-6 * c.hornSetRps + 1e-9);
        EXPECT_NEAR(c.drumRps, c.drumSetRps, 1e-6 * c.drumSetRps + 1e-9);
        // Same settings, same level as at the first check of this lever
        // position: within 1 dB.
        double& first = firstRms[fast ? 1 : 0];
        if (first == 0.0) first = c.rms;
        ASSERT_GT(c.rms, 1e-3);
        EXPECT_NEAR(20.0 * std::log10(c.rms / first), 0.0, 1.0);
        ++checks;
        if (HasFailure()) break;
    }
    const double wallSec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double audioSec = static_cast<double>(session.frame) / kRateHz;
    std::printf("soak: %.0f s of audio in %.1f s (%.1fx real time), %d checks\n", audioSec, wallSec,
                audioSec / wallSec, checks);
}
