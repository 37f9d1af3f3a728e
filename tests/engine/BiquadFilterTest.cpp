/*
 * Tests BiquadFilter against the textbook bilinear designs computed locally by designResponse,
 * with responses measured by sineResponse. Also covers parameter limits, sample-rate fallback,
 * coefficient glide, snap mode, saturation, bypass when disabled, denormal-free decay and history
 * clearing. A filter designs identity coefficients until setEnabled(true), which makeEnabled does.
 * designed() returns the target coefficients for the current parameters. active() returns the
 * coefficients process is running, which glide toward the target over glideLength samples unless
 * snap is on. processPlain runs the design without glide, and processSaturating adds a
 * nonlinearity inside the feedback.
 */
#include "engine/BiquadFilter.h"

#include "SineResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;

// A new filter designs identity until enabled, so every response test goes through this helper.
BiquadFilter makeEnabled(double rate, FilterType type, double f, double q, double gainDb)
{
    BiquadFilter filter(rate, type, f, q, gainDb);
    filter.setEnabled(true);
    return filter;
}

// H(e^jw) of a second-order design from the textbook formulas (the bilinear
// "cookbook" sections), including the Q correction near half the rate.
std::complex<double> designResponse(FilterType type, double f0, double q, double gainDb,
                                    double rate, double probeHz)
{
    const double w0 = 2 * kPi * f0 / rate;
    const double sn = std::sin(w0), cs = std::cos(w0);
    // A is the square root of the linear gain, so peaks and shelves reach A² (the full gain).
    const double A = std::pow(10.0, gainDb / 40.0);
    // Shrinks Q as f0 approaches K·rate. At 48 kHz with K 0.5001 and exponent 6, 150 Hz is almost
    // untouched. At 17000 Hz, (0.7082)^6 ≈ 0.126, so Q falls by about 13%.
    auto qc = [&](double K, double n) { return q * (1 - std::pow(f0 / (K * rate), n)); };
    // a[0] is left unnormalised; the final division of full polynomials cancels it. The default
    // case keeps b equal to a, giving a response of 1.
    double b[3] = {1, 0, 0}, a[3] = {1, 0, 0};
    auto set = [&](double a0, double a1, double a2, double b0, double b1, double b2)
    { a[0] = a0, a[1] = a1, a[2] = a2, b[0] = b0, b[1] = b1, b[2] = b2; };
    switch (type)
    {
    case FilterType::HighPass2:
    {
        const double al = sn / (2 * qc(0.5001, 6));
        set(1 + al, -2 * cs, 1 - al, (1 + cs) / 2, -(1 + cs), (1 + cs) / 2);
        break;
    }
    case FilterType::HighPass1:
    {
        const double t = std::tan(w0 / 2); // bilinear one-pole high-pass
        set(1 + t, t - 1, 0, 1, -1, 0);
        break;
    }
    case FilterType::LowShelf:
    {
        const double be = std::sqrt(A) * sn / qc(0.5001, 3.5);
        set((A + 1) + (A - 1) * cs + be, -2 * ((A - 1) + (A + 1) * cs), (A + 1) + (A - 1) * cs - be,
            A * ((A + 1) - (A - 1) * cs + be), 2 * A * ((A - 1) - (A + 1) * cs),
            A * ((A + 1) - (A - 1) * cs - be));
        break;
    }
    case FilterType::Peak:
    {
        const double al = sn / (2 * qc(0.5001, 2.8));
        set(1 + al / A, -2 * cs, 1 - al / A, 1 + al * A, -2 * cs, 1 - al * A);
        break;
    }
    case FilterType::BandPass:
    {
        const double al = sn / (2 * qc(0.5001, 2.8));
        set(1 + al, -2 * cs, 1 - al, al, 0, -al);
        break;
    }
    case FilterType::Notch:
    {
        const double al = sn / (2 * qc(0.5001, 2.8));
        set(1 + al, -2 * cs, 1 - al, 1, -2 * cs, 1);
        break;
    }
    case FilterType::HighShelf:
    {
        const double be = std::sqrt(A) * sn / qc(0.5001, 4);
        set((A + 1) - (A - 1) * cs + be, 2 * ((A - 1) - (A + 1) * cs), (A + 1) - (A - 1) * cs - be,
            A * ((A + 1) + (A - 1) * cs + be), -2 * A * ((A - 1) + (A + 1) * cs),
            A * ((A + 1) + (A - 1) * cs - be));
        break;
    }
    case FilterType::LowPass2:
    {
        const double al = sn / (2 * qc(0.50001, 8));
        set(1 + al, -2 * cs, 1 - al, (1 - cs) / 2, 1 - cs, (1 - cs) / 2);
        break;
    }
    case FilterType::LowPass1:
    {
        // One pole p with unity DC gain and |H|^2 = 1/2 at w0:
        // p^2 - 2p(2 - cos w0) + 1 = 0, the root inside the unit circle.
        const double c = 2 - cs;
        // c ≥ 1, and the smaller root c − √(c² − 1) lies in (0, 1]. Example: 500 Hz at 48 kHz
        // gives c ≈ 1.00214 and p ≈ 0.93667.
        const double p = c - std::sqrt(c * c - 1);
        set(1, -p, 0, 1 - p, 0, 0);
        break;
    }
    case FilterType::AllPass:
    {
        // The all-pass design uses Q without the correction.
        const double al = sn / (2 * q);
        set(1 + al, -2 * cs, 1 - al, 1 - al, -2 * cs, 1 + al);
        break;
    }
    default:
        break;
    }
    // z1 is z^-1 on the unit circle at the probe frequency.
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * probeHz / rate);
    return (b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1);
}

// Stable iff both poles of 1 + a1 z^-1 + a2 z^-2 lie inside the unit circle.
bool polesInsideUnitCircle(const BiquadCoefficients& c)
{
    // These are the second-order stability-triangle conditions on a1 and a2.
    return std::fabs(c.a2) < 1.0 && std::fabs(c.a1) < 1.0 + c.a2;
}

// Sum of |h[n]|: the largest output magnitude of the frozen filter for an
// input bounded by 1.
double impulseL1(const BiquadCoefficients& c)
{
    double y1 = 0, y2 = 0, sum = 0;
    // Sums the first 200000 samples of the impulse response, which the glide test uses as its gain
    // bound.
    for (int n = 0; n < 200000; ++n)
    {
        const double x0 = n == 0 ? 1.0 : 0.0, x1 = n == 1 ? 1.0 : 0.0, x2 = n == 2 ? 1.0 : 0.0;
        const double y = c.b0 * x0 + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        y2 = y1, y1 = y;
        sum += std::fabs(y);
    }
    return sum;
}

// Deterministic noise in [-1, 1).
struct Noise
{
    unsigned state = 12345u;
    double operator()()
    {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // Dividing by 2^31 maps [0, 2^32) to [0, 2); subtracting 1 gives [−1, 1).
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Lists all ten filter types so the loop tests cover each of them.
const FilterType kAllTypes[] = {FilterType::HighPass2, FilterType::HighPass1, FilterType::LowShelf,
                                FilterType::Peak,      FilterType::BandPass,  FilterType::Notch,
                                FilterType::HighShelf, FilterType::LowPass2,  FilterType::LowPass1,
                                FilterType::AllPass};
} // namespace

TEST(BiquadFilter, ResponseMatchesTheoryAtCharacteristicPoints)
{
    // A NaN phase marks rows whose phase is not checked.
    constexpr double kAny = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        FilterType type;
        // -10·log10(2) ≈ −3.0103 dB is the half-power point of the one-pole rows.
        double rate, f0, q, gainDb, probeHz, expectedDb, expectedPhase;
    };
    // Characteristic values: a peak reaches its gain at f0, a band-pass 0 dB,
    // a resonant low/high-pass Q (its -90/+90 degree point), shelves their
    // full gain at the far end and half of it at f0, one-poles -3.01 dB at f0.
    const Row rows[] = {
        {FilterType::Peak, 48000, 1000, 2.0, 9.0, 1000, 9.0, 0.0},
        {FilterType::Peak, 48000, 1000, 0.5, -12.0, 1000, -12.0, 0.0},
        {FilterType::BandPass, 48000, 3000, 4.0, 0, 3000, 0.0, 0.0},
        {FilterType::LowPass2, 48000, 1000, 4.0, 0, 1000, toDb(4.0), -kPi / 2},
        {FilterType::LowPass2, 48000, 1000, 0.707, 0, 20, 0.0, kAny},
        {FilterType::HighPass2, 48000, 1000, 2.0, 0, 1000, toDb(2.0), kPi / 2},
        {FilterType::LowShelf, 48000, 300, 0.707, 6.0, 1, 6.0, kAny},
        {FilterType::LowShelf, 48000, 300, 0.707, 6.0, 300, 3.0, kAny},
        {FilterType::HighShelf, 48000, 3000, 0.707, -8.0, 23999, -8.0, kAny},
        {FilterType::HighShelf, 48000, 3000, 0.707, -8.0, 3000, -4.0, kAny},
        {FilterType::HighPass1, 48000, 500, 0, 0, 500, -10 * std::log10(2.0), kPi / 4},
        {FilterType::LowPass1, 48000, 500, 0, 0, 500, -10 * std::log10(2.0), kAny},
        {FilterType::LowPass1, 48000, 500, 0, 0, 1, 0.0, kAny},
        {FilterType::AllPass, 48000, 2000, 1.0, 0, 2000, 0.0, kPi},
        {FilterType::AllPass, 48000, 2000, 1.0, 0, 700, 0.0, kAny},
        // The true rate is used, also below 20 kHz and above 400 kHz.
        {FilterType::LowPass2, 8000, 1000, 4.0, 0, 1000, toDb(4.0), -kPi / 2},
        {FilterType::Peak, 8000, 2000, 1.0, 6.0, 2000, 6.0, 0.0},
        {FilterType::BandPass, 500000, 10000, 2.0, 0, 10000, 0.0, 0.0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(r.type) << " rate " << r.rate
                                        << " f0 " << r.f0 << " probe " << r.probeHz);
        BiquadFilter filter = makeEnabled(r.rate, r.type, r.f0, r.q, r.gainDb);
        const auto h = sineResponse([&](double x) { return filter.process(x); }, r.rate, r.probeHz);
        // Near DC and Nyquist the Q correction and the probe's distance from
        // the band edge leave a few thousandths of a dB.
        const bool edgeProbe = r.probeHz < 30 || r.probeHz > 0.45 * r.rate;
        // Probes below 30 Hz or above 0.45 of the rate get the looser 0.01 dB tolerance.
        EXPECT_NEAR(toDb(std::abs(h)), r.expectedDb, edgeProbe ? 0.01 : 2e-3);
        if (!std::isnan(r.expectedPhase))
        {
            // phaseDifference compares the angles across the ±π wrap, which matters for the
            // all-pass row at π.
            EXPECT_NEAR(phaseDifference(std::arg(h), r.expectedPhase), 0.0, 1e-3);
        }
    }
}

TEST(BiquadFilter, NotchRemovesItsCentreFrequency)
{
    BiquadFilter filter = makeEnabled(48000, FilterType::Notch, 1000, 0.707, 0);
    const auto h = sineResponse([&](double x) { return filter.process(x); }, 48000, 1000);
    // At a Q of 0.707, the measured centre response must be below 1e-6.
    EXPECT_LT(std::abs(h), 1e-6);
}

TEST(BiquadFilter, ResponseMatchesDesignFormulasAcrossTheBand)
{
    struct Design
    {
        double f0, q, gainDb;
    };
    // A low, a middle and a high corner: the last one exercises the Q
    // correction near half the rate.
    const Design designs[] = {{150, 0.7, 6.0}, {2500, 3.0, -9.0}, {17000, 1.2, 4.0}};
    const double probes[] = {40, 150, 900, 2500, 7000, 17000, 22000};
    constexpr double kRate = 48000;
    for (FilterType type : kAllTypes)
        for (const Design& d : designs)
            for (double probe : probes)
            {
                SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(type) << " f0 "
                                                << d.f0 << " probe " << probe);
                BiquadFilter filter = makeEnabled(kRate, type, d.f0, d.q, d.gainDb);
                const auto h =
                    sineResponse([&](double x) { return filter.process(x); }, kRate, probe, 0.25);
                const auto expected = designResponse(type, d.f0, d.q, d.gainDb, kRate, probe);
                // The tolerance is relative to the expected magnitude plus a small absolute floor,
                // so deep stop-bands still pass.
                EXPECT_NEAR(std::abs(h), std::abs(expected), 1e-5 * (1 + std::abs(expected)));
                // Phase is checked only where the expected magnitude is above 1e-3, since near a
                // null it is ill-defined.
                if (std::abs(expected) > 1e-3)
                {
                    EXPECT_NEAR(phaseDifference(std::arg(h), std::arg(expected)), 0.0, 1e-4);
                }
            }
}

TEST(BiquadFilter, PeakAtZeroDbIsTransparent)
{
    BiquadFilter filter = makeEnabled(44100, FilterType::Peak, 1234, 0.8, 0.0);
    // At 0 dB, A = 1, so the numerator equals the denominator. After normalising by a0, b0 is 1,
    // b1 equals a1 and b2 equals a2.
    const BiquadCoefficients& c = filter.designed();
    EXPECT_DOUBLE_EQ(c.b0, 1.0);
    EXPECT_DOUBLE_EQ(c.b1, c.a1);
    EXPECT_DOUBLE_EQ(c.b2, c.a2);
    Noise noise;
    for (int i = 0; i < 10000; ++i)
    {
        const double x = noise();
        ASSERT_NEAR(filter.process(x), x, 1e-12);
    }
}

TEST(BiquadFilter, DisabledFilterIsTransparentAndClearsItsHistory)
{
    for (FilterType type : kAllTypes)
    {
        SCOPED_TRACE(static_cast<int>(type));
        BiquadFilter filter = makeEnabled(44100, type, 800, 2.0, 6.0);
        Noise noise;
        // Noise first fills the history, so the comparison with a fresh filter shows whether
        // disabling cleared it.
        for (int i = 0; i < 500; ++i)
            filter.process(noise());
        filter.setEnabled(false);
        const BiquadCoefficients& d = filter.designed();
        EXPECT_EQ(d.b0, 1.0);
        EXPECT_EQ(d.b1, 0.0);
        EXPECT_EQ(d.b2, 0.0);
        EXPECT_EQ(d.a1, 0.0);
        EXPECT_EQ(d.a2, 0.0);
        for (int i = 0; i < 10; ++i)
        {
            const double x = noise();
            EXPECT_EQ(filter.process(x), x);
        }
        // Re-enabled, it starts from a clean history like a new filter.
        filter.setEnabled(true);
        // Both filters take the same noise values. ASSERT_EQ holds bit for bit only if the
        // re-enabled filter's history is zero.
        BiquadFilter fresh = makeEnabled(44100, type, 800, 2.0, 6.0);
        for (int i = 0; i < 100; ++i)
        {
            const double x = noise();
            ASSERT_EQ(filter.process(x), fresh.process(x));
        }
    }
}

TEST(BiquadFilter, NewFilterStartsFromRestAndDesignsIdentityUntilEnabled)
{
    BiquadFilter filter(44100, FilterType::LowPass2, 1000, 0.707, 0);
    EXPECT_FALSE(filter.enabled());
    // The defaults are snap on and saturation off, with the slope at 0.001.
    EXPECT_TRUE(filter.snap());
    EXPECT_FALSE(filter.saturationOn());
    EXPECT_EQ(filter.saturationK(), 0.001);
    EXPECT_EQ(filter.designed().b0, 1.0);
    EXPECT_EQ(filter.process(0.5), 0.5);

    filter.setEnabled(true);
    const BiquadCoefficients c = filter.designed();
    const double y0 = filter.process(1.0);
    const double y1 = filter.process(0.0);
    // The impulse response of a zero-state filter normalised by a0: the first output is b0 and the
    // second is b1 − a1·y0.
    EXPECT_DOUBLE_EQ(y0, c.b0);
    EXPECT_DOUBLE_EQ(y1, c.b1 - c.a1 * y0);
}

TEST(BiquadFilter, SettersApplyTheirLimits)
{
    constexpr double kRate = 44100;
    struct Row
    {
        const char* what;
        void (*apply)(BiquadFilter&);
        double frequency, q, gainDb;
    };
    // 0.499·44100 = 22005.9. The limits are 0.001 Hz minimum frequency, Q in [0.0001, 1000] and
    // gain in [−1000, 1000] dB. A NaN gives the minimum frequency, the minimum Q and 0 dB.
    const Row rows[] = {
        {"frequency above 0.499 rate", [](BiquadFilter& f) { f.setFrequency(1e6); }, 22005.9, 1.0,
         3.0},
        {"frequency below the minimum", [](BiquadFilter& f) { f.setFrequency(-5); }, 0.001, 1.0,
         3.0},
        {"Q 0", [](BiquadFilter& f) { f.setQ(0); }, 1000, 0.0001, 3.0},
        {"Q above 1000", [](BiquadFilter& f) { f.setQ(5000); }, 1000, 1000, 3.0},
        {"frequency and Q", [](BiquadFilter& f) { f.setFrequencyAndQ(30000, -1); }, 22005.9, 0.0001,
         3.0},
        {"gain", [](BiquadFilter& f) { f.setGain(-2000); }, 1000, 1.0, -1000},
        {"parameters like the single setters",
         [](BiquadFilter& f) { f.setParameters(1e6, 0, 5000); }, 22005.9, 0.0001, 1000},
        {"parameters with NaN",
         [](BiquadFilter& f) { f.setParameters(std::nan(""), std::nan(""), std::nan("")); }, 0.001,
         0.0001, 0.0},
    };
    for (FilterType type : kAllTypes)
        for (const Row& r : rows)
        {
            SCOPED_TRACE(testing::Message() << r.what << ", type " << static_cast<int>(type));
            // Every row starts from 1000 Hz, Q 1 and 3 dB, so each expectation shows which fields
            // the setter changed.
            BiquadFilter filter = makeEnabled(kRate, type, 1000, 1.0, 3.0);
            r.apply(filter);
            EXPECT_NEAR(filter.frequency(), r.frequency, 1e-9);
            EXPECT_EQ(filter.q(), r.q);
            EXPECT_EQ(filter.gainDb(), r.gainDb);
            const BiquadCoefficients& c = filter.designed();
            for (double v : {c.b0, c.b1, c.b2, c.a1, c.a2})
                EXPECT_TRUE(std::isfinite(v));
            // A gain of ±1000 dB (the gain limit) puts the poles of the
            // shelf and peak designs on the unit circle in double precision;
            // every other limit keeps them strictly inside.
            if (std::fabs(r.gainDb) < 1000)
            {
                EXPECT_TRUE(polesInsideUnitCircle(c));
            }
            else
            {
                EXPECT_LE(std::fabs(c.a2), 1.0);
            }
        }
}

TEST(BiquadFilter, DesignsAtTheTrueRateOrFallsBackTo44100)
{
    struct Row
    {
        double rate, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Rates from 1000 to 1e6 are kept. Anything else, including NaN and infinity, falls back to
    // 44100.
    const Row rows[] = {{8000, 8000},     {1000, 1000}, {22050, 22050}, {192000, 192000},
                        {500000, 500000}, {1e6, 1e6},   {999, 44100},   {0, 44100},
                        {-48000, 44100},  {2e6, 44100}, {nan, 44100},   {inf, 44100}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.rate);
        BiquadFilter filter = makeEnabled(44100, FilterType::LowPass2, 1000, 0.707, 0);
        filter.setSampleRate(r.rate);
        EXPECT_EQ(filter.sampleRate(), r.expected);
        // The glide lasts trunc(0.003·rate) samples: 132 at 44100 and 24 at 8000.
        EXPECT_EQ(filter.glideLength(), static_cast<int>(0.003 * r.expected));
        const BiquadFilter reference =
            makeEnabled(r.expected, FilterType::LowPass2, 1000, 0.707, 0);
        EXPECT_EQ(filter.designed().a1, reference.designed().a1);
        EXPECT_EQ(filter.designed().b0, reference.designed().b0);
    }
}

TEST(BiquadFilter, LowerRateNeverDesignsAboveItsHalf)
{
    // 15 kHz was valid at 44.1 kHz; at 8 kHz the design uses 0.499 of the rate.
    BiquadFilter filter = makeEnabled(44100, FilterType::Peak, 15000, 0.3, 12);
    filter.setSampleRate(8000);
    EXPECT_TRUE(polesInsideUnitCircle(filter.designed()));
    // 0.499·8000 = 3992, the clamped frequency the 15 kHz request becomes at 8 kHz.
    const BiquadFilter reference = makeEnabled(8000, FilterType::Peak, 3992, 0.3, 12);
    EXPECT_DOUBLE_EQ(filter.designed().a1, reference.designed().a1);
    EXPECT_DOUBLE_EQ(filter.designed().a2, reference.designed().a2);
}

TEST(BiquadFilter, GlideStaysStableAndEndsExactlyAtTheNewDesign)
{
    for (double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        BiquadFilter filter = makeEnabled(rate, FilterType::LowPass2, 100, 0.707, 0);
        // Turning snap off makes parameter changes glide over glideLength samples.
        filter.setSnap(false);
        const int length = static_cast<int>(0.003 * rate);
        ASSERT_EQ(filter.glideLength(), length);
        Noise noise;
        // Noise first fills the history, so the glide runs on a live signal.
        for (int i = 0; i < 4000; ++i)
            filter.process(noise());

        // Gliding up to 10 kHz and back checks both directions.
        for (double target : {10000.0, 100.0})
        {
            SCOPED_TRACE(target);
            filter.setFrequency(target);
            const BiquadFilter reference =
                makeEnabled(rate, FilterType::LowPass2, target, 0.707, 0);
            // Every frozen intermediate filter is stable; the output stays
            // within twice the largest gain any of them has for |x| <= 1.
            std::vector<BiquadCoefficients> path;
            double worstPeak = 0;
            for (int i = 0; i < length; ++i)
            {
                ASSERT_GT(filter.glideSamplesLeft(), 0);
                const double y = filter.process(noise());
                path.push_back(filter.active());
                ASSERT_TRUE(polesInsideUnitCircle(filter.active())) << "sample " << i;
                worstPeak = std::max(worstPeak, std::fabs(y));
            }
            double bound = 0;
            for (const BiquadCoefficients& c : path)
                bound = std::max(bound, impulseL1(c));
            // The factor of 2 allows for the coefficients changing while the signal runs through
            // them.
            EXPECT_LE(worstPeak, 2.0 * bound);
            // The glide lasts exactly trunc(0.003 rate) samples, then the
            // running coefficients are the new design, bit for bit.
            EXPECT_EQ(filter.glideSamplesLeft(), 0);
            const BiquadCoefficients& a = filter.active();
            const BiquadCoefficients& d = reference.designed();
            EXPECT_EQ(a.b0, d.b0);
            EXPECT_EQ(a.b1, d.b1);
            EXPECT_EQ(a.b2, d.b2);
            EXPECT_EQ(a.a1, d.a1);
            EXPECT_EQ(a.a2, d.a2);
            // Intermediate coefficients really moved: the first step differs.
            EXPECT_NE(path.front().a1, d.a1);
        }
    }
}

TEST(BiquadFilter, SnapModeAppliesANewDesignAtOnce)
{
    BiquadFilter filter = makeEnabled(44100, FilterType::Peak, 1000, 1, 0);
    filter.setGain(6);
    // With snap on (the default), setGain leaves no glide pending.
    EXPECT_EQ(filter.glideSamplesLeft(), 0);
    filter.process(0.0);
    EXPECT_EQ(filter.active().b0, filter.designed().b0);
    EXPECT_EQ(filter.active().a1, filter.designed().a1);
}

TEST(BiquadFilter, SaturationSlopeFollowsFrequencyRateAndQ)
{
    struct Row
    {
        double rate, f, q, amount;
    };
    const Row rows[] = {{44100, 1000, 2, 2}, {96000, 3000, 0.5, 0.7}, {22050, 200, 10, 5}};
    for (const Row& r : rows)
    {
        BiquadFilter filter = makeEnabled(r.rate, FilterType::Peak, r.f, r.q, 3);
        filter.setSaturation(r.amount);
        EXPECT_TRUE(filter.saturationOn());
        // Row 1 gives 1000·0.01·1·2·3 / (1000·2^0.75) ≈ 60 / 1681.8 ≈ 0.03568.
        const double expected =
            r.f * 0.01 * (44100 / r.rate) * r.amount * 3 / (1000 * std::pow(r.q, 0.75));
        EXPECT_NEAR(filter.saturationK(), expected, 1e-15);
        // A new frequency keeps the slope; a new Q recomputes it.
        filter.setFrequency(2 * r.f);
        EXPECT_NEAR(filter.saturationK(), expected, 1e-15);
        filter.setQ(2 * r.q);
        // The recomputed slope uses the frequency already doubled above.
        EXPECT_NEAR(filter.saturationK(),
                    2 * r.f * 0.01 * (44100 / r.rate) * r.amount * 3 /
                        (1000 * std::pow(2 * r.q, 0.75)),
                    1e-15);
        filter.setSaturation(0);
        EXPECT_FALSE(filter.saturationOn());
        // Turning saturation off restores the default slope of 0.001.
        EXPECT_EQ(filter.saturationK(), 0.001);
    }
    BiquadFilter filter;
    filter.setSaturationBias(1);
    // The bias is clamped to ±0.25.
    EXPECT_EQ(filter.saturationBias(), 0.25);
    filter.setSaturationBias(-1);
    EXPECT_EQ(filter.saturationBias(), -0.25);
}

TEST(BiquadFilter, SaturationActsInsideTheFeedbackOnlyWhenOn)
{
    BiquadFilter linear = makeEnabled(44100, FilterType::LowPass2, 500, 4, 0);
    // A copy, so both filters start from the same design and state.
    BiquadFilter saturating = linear;
    linear.setSaturation(0);
    saturating.setSaturation(0);
    Noise noise;
    for (int i = 0; i < 2000; ++i)
    {
        const double x = noise();
        // With saturation off, processSaturating must match process exactly.
        ASSERT_EQ(saturating.processSaturating(x), linear.process(x));
    }
    // On, a loud resonance is held below the linear filter's peak.
    saturating.setSaturation(20);
    linear.reset();
    saturating.reset();
    double peakLinear = 0, peakSaturating = 0;
    for (int i = 0; i < 4410; ++i)
    {
        // A 500 Hz input at amplitude 4 drives the Q-4 resonance; the saturating peak must stay
        // below half the linear one.
        const double x = 4 * std::sin(2 * kPi * 500 * i / 44100.0);
        peakLinear = std::max(peakLinear, std::fabs(linear.process(x)));
        peakSaturating = std::max(peakSaturating, std::fabs(saturating.processSaturating(x)));
    }
    EXPECT_LT(peakSaturating, 0.5 * peakLinear);
}

TEST(BiquadFilter, PlainProcessUsesTheDesignWithoutGlide)
{
    BiquadFilter gliding = makeEnabled(44100, FilterType::HighShelf, 3000, 0.7, 6);
    gliding.setSnap(false);
    gliding.setGain(-6);
    BiquadFilter plain = makeEnabled(44100, FilterType::HighShelf, 3000, 0.7, -6);
    // The reference is a copy of a filter designed at −6 dB from the start.
    BiquadFilter reference = plain;
    Noise noise;
    for (int i = 0; i < 500; ++i)
    {
        const double x = noise();
        // processPlain runs the new −6 dB design at once, even though snap is off and a glide is
        // pending.
        ASSERT_NEAR(gliding.processPlain(x), reference.process(x), 1e-12);
    }
}

TEST(BiquadFilter, SilenceAfterLoudInputDecaysWithoutDenormals)
{
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
        for (FilterType type : kAllTypes)
        {
            SCOPED_TRACE(testing::Message() << rate << " type " << static_cast<int>(type));
            // A low, resonant corner rings longest.
            BiquadFilter gliding = makeEnabled(rate, type, 40, 2, 12);
            gliding.setSnap(false);
            gliding.setSaturation(1);
            BiquadFilter plain = makeEnabled(rate, type, 40, 2, 12);
            BiquadFilter saturating = gliding;
            Noise noise;
            for (int i = 0; i < 4000; ++i)
            {
                const double x = 10 * noise();
                gliding.process(x);
                plain.processPlain(x);
                saturating.processSaturating(x);
                // Halfway through, the gliding and saturating filters change frequency, so a glide
                // runs during loud input.
                if (i == 2000) gliding.setFrequency(60), saturating.setFrequency(60);
            }
            const long silence = static_cast<long>(3 * rate);
            double tail = 0;
            for (long i = 0; i < silence; ++i)
            {
                const double outs[] = {gliding.process(0), plain.processPlain(0),
                                       saturating.processSaturating(0)};
                for (double y : outs)
                {
                    ASSERT_TRUE(isCleanSample(y)) << y << " at " << i;
                    if (i > silence - 1000) tail = std::max(tail, std::fabs(y));
                }
            }
            EXPECT_LT(tail, 1e-20);
        }
}

// A reset keeps a filter's history unless a value in it is not finite; the
// recovery after an overflow clears it whatever it holds.
TEST(BiquadFilter, ClearHistoryKeepsFiniteStateUnlessAllIsAsked)
{
    struct Row
    {
        double input;
        HistoryClear which;
        bool cleared;
    };
    // 1e300 is finite and must survive a NonFinite clear. NaN and infinity must not. All clears in
    // every case.
    const Row rows[] = {
        {0.5, HistoryClear::NonFinite, false},
        {1e300, HistoryClear::NonFinite, false},
        {std::nan(""), HistoryClear::NonFinite, true},
        {INFINITY, HistoryClear::NonFinite, true},
        {0.5, HistoryClear::All, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.input);
        BiquadFilter f(44100.0, FilterType::LowPass2, 1000.0, 0.7, 0.0);
        f.setEnabled(true);
        // One sample leaves the input and output in the history.
        f.process(r.input);
        f.clearHistory(r.which);
        // The next output tells whether the first input is still remembered.
        const double next = f.process(0.0);
        if (r.cleared)
            EXPECT_EQ(next, 0.0);
        else
            EXPECT_NE(next, 0.0);
    }
}
