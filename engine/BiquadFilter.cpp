#include "BiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kMinFrequencyHz = 0.001;
// Keeps w below pi: the Q correction below stays positive and the design valid.
constexpr double kMaxFrequencyRatio = 0.499;
constexpr double kMinQ = 0.0001;
constexpr double kMaxQ = 1000.0;
constexpr double kMaxGainDb = 1000.0;
constexpr double kMaxSaturationBias = 0.25;
constexpr double kGlideTimeSec = 0.003;
// Saturation off still leaves a harmless slope, so k never divides by zero.
constexpr double kSaturationOffK = 0.001;
// 10^(dB/40), the shelf and peak amplitude, as e^(dB·ln10/40): the
// exponential costs half the general power, and the two agree to an ulp
// or two (a level difference some 300 dB down).
constexpr double kLn10Over40 = 0.057564627324851146; // ln(10)/40

double limitQ(double q)
{
    if (std::isnan(q)) return kMinQ;
    return std::clamp(q, kMinQ, kMaxQ);
}

double limitGain(double gainDb)
{
    if (std::isnan(gainDb)) return 0.0;
    return std::clamp(gainDb, -kMaxGainDb, kMaxGainDb);
}

// The two roots of c0·z² + c1·z + c2 in the order (-c1 - √d)/(2c0), then
// (-c1 + √d)/(2c0); complex pairs with the negative imaginary part first.
// Real roots take the cancellation-free form for the smaller-magnitude one.
inline void quadraticRoots(double c0, double c1, double c2, double* re1, double* im1, double* re2,
                           double* im2)
{
    const double d = c1 * c1 - 4.0 * c0 * c2;
    if (d >= 0.0)
    {
        const double s = std::sqrt(d);
        // q = -(c1 + sign(c1)·√d)/2 is the root sum without cancellation.
        const double qv = c1 >= 0.0 ? -0.5 * (c1 + s) : -0.5 * (c1 - s);
        const double big = qv / c0;
        const double small = qv != 0.0 ? c2 / qv : 0.0;
        // big is (-c1 - √d)/(2c0) when c1 >= 0, else (-c1 + √d)/(2c0).
        const double r1 = c1 >= 0.0 ? big : small;
        const double r2 = c1 >= 0.0 ? small : big;
        *re1 = r1;
        *re2 = r2;
        *im1 = 0.0;
        *im2 = 0.0;
    }
    else
    {
        const double half = 0.5 / c0;
        const double re = -c1 * half;
        const double im = std::sqrt(-d) * half;
        *re1 = re;
        *re2 = re;
        *im1 = -im;
        *im2 = im;
    }
}
} // namespace

BiquadFilter::BiquadFilter() noexcept
    : BiquadFilter(kFallbackSampleRateHz, FilterType::Off, 1000.0, 0.707, 0.0)
{
}

BiquadFilter::BiquadFilter(double sampleRateHz, FilterType type, double frequencyHz, double q,
                           double gainDb) noexcept
{
    sampleRateHz_ = validSampleRate(sampleRateHz);
    setGlideLength();
    type_ = type;
    setParameters(frequencyHz, q, gainDb);
}

void BiquadFilter::setSampleRate(double rateHz) noexcept
{
    sampleRateHz_ = validSampleRate(rateHz);
    setGlideLength();
    design();
    applySaturation();
}

void BiquadFilter::setGlideLength() noexcept
{
    glideLength_ = static_cast<int>(kGlideTimeSec * sampleRateHz_);
    glideStep_ = glideLength_ > 0 ? 1.0 / glideLength_ : 0.0;
}

void BiquadFilter::setType(FilterType type) noexcept
{
    type_ = type;
    design();
}

void BiquadFilter::setFrequency(double hz) noexcept
{
    if (std::isnan(hz)) hz = kMinFrequencyHz;
    frequencyHz_ = std::clamp(hz, kMinFrequencyHz, kMaxFrequencyRatio * sampleRateHz_);
    design();
}

void BiquadFilter::setFrequencyAndQ(double hz, double q) noexcept
{
    q_ = limitQ(q);
    setFrequency(hz);
}

void BiquadFilter::setParameters(double hz, double q, double gainDb) noexcept
{
    q_ = limitQ(q);
    gainDb_ = limitGain(gainDb);
    setFrequency(hz);
}

void BiquadFilter::setQ(double q) noexcept
{
    q_ = limitQ(q);
    design();
    applySaturation();
}

void BiquadFilter::setGain(double gainDb) noexcept
{
    gainDb_ = limitGain(gainDb);
    design();
}

void BiquadFilter::setEnabled(bool enabled) noexcept
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    design();
    jumpToTarget();
}

void BiquadFilter::setSnap(bool snap) noexcept
{
    if (snap == snap_) return;
    if (!snap) jumpToTarget();
    snap_ = snap;
}

void BiquadFilter::setSaturation(double amount) noexcept
{
    saturationAmount_ = std::isfinite(amount) ? amount : 0.0;
    applySaturation();
}

void BiquadFilter::setSaturationBias(double bias) noexcept
{
    if (std::isnan(bias)) bias = 0.0;
    saturationBias_ = std::clamp(bias, -kMaxSaturationBias, kMaxSaturationBias);
}

void BiquadFilter::jumpToTarget() noexcept
{
    current_ = target_;
    increment_.v.fill(0.0);
    glideCounter_ = 0;
    active_ = designed_;
    active_.a0 = 1.0;
    gliding_ = false;
}

void BiquadFilter::reset() noexcept
{
    x1_ = x2_ = y1_ = y2_ = 0.0;
}

void BiquadFilter::clearHistory(HistoryClear which) noexcept
{
    const bool finite =
        std::isfinite(x1_) && std::isfinite(x2_) && std::isfinite(y1_) && std::isfinite(y2_);
    if (which == HistoryClear::All || !finite) reset();
}

void BiquadFilter::applySaturation() noexcept
{
    if (saturationAmount_ > 0.0)
    {
        saturationOn_ = true;
        // Proportional to the frequency, normalised to 44.1 kHz, falling with Q.
        saturationK_ = frequencyHz_ * 0.01 * (kFallbackSampleRateHz / sampleRateHz_) *
                       saturationAmount_ * 3.0 / (1000.0 * std::pow(q_, 0.75));
    }
    else
    {
        saturationOn_ = false;
        saturationK_ = kSaturationOffK;
    }
}

void BiquadFilter::design() noexcept
{
    BiquadCoefficients c; // identity
    // A lower rate than the one the frequency was limited at must not push
    // the design past half the rate.
    const double f = std::min(frequencyHz_, kMaxFrequencyRatio * sampleRateHz_);

    if (enabled_)
    {
        // Angle-driven filters are redesigned every few samples, mostly with
        // only some of frequency, Q and gain changed: the transcendental
        // terms are kept and recomputed only when their inputs change.
        DesignCache& k = cache_;
        if (f != k.frequencyHz || sampleRateHz_ != k.rateHz)
        {
            const double w = 2.0 * std::numbers::pi * f / sampleRateHz_;
            k.sin = std::sin(w);
            k.cos = std::cos(w);
            k.frequencyHz = f;
            k.rateHz = sampleRateHz_;
            k.bendK = kNaN; // the bend below depends on f and the rate too
        }
        if (gainDb_ != k.gainDb)
        {
            k.amplitude = std::exp(gainDb_ * kLn10Over40);
            k.gainDb = gainDb_;
        }
        const double sn = k.sin;
        const double cs = k.cos;
        const double A = k.amplitude;
        // Widens the response as f nears half the rate, where the bilinear
        // map would otherwise squeeze it; negligible at low frequencies.
        auto correctedQ = [&](double K, double n)
        {
            if (K != k.bendK || n != k.bendN)
            {
                k.bend = std::pow(f / (K * sampleRateHz_), n);
                k.bendK = K;
                k.bendN = n;
            }
            return q_ * (1.0 - k.bend);
        };
        double a0 = 1, a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;
        bool designedType = true;
        switch (type_)
        {
        case FilterType::HighPass2:
        {
            const double alpha = sn / (2.0 * correctedQ(0.5001, 6.0));
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2;
            break;
        }
        case FilterType::HighPass1:
        {
            const double p = cs / (1 + sn); // bilinear one-pole high-pass pole
            a0 = 1, a1 = -p, a2 = 0;
            b0 = (1 + p) / 2, b1 = -(1 + p) / 2, b2 = 0;
            break;
        }
        case FilterType::LowShelf:
        {
            const double beta = std::sqrt(A) * sn / correctedQ(0.5001, 3.5);
            a0 = (A + 1) + (A - 1) * cs + beta;
            a1 = -2 * ((A - 1) + (A + 1) * cs);
            a2 = (A + 1) + (A - 1) * cs - beta;
            b0 = A * ((A + 1) - (A - 1) * cs + beta);
            b1 = 2 * A * ((A - 1) - (A + 1) * cs);
            b2 = A * ((A + 1) - (A - 1) * cs - beta);
            break;
        }
        case FilterType::Peak:
        {
            const double alpha = sn / (2.0 * correctedQ(0.5001, 2.8));
            a0 = 1 + alpha / A, a1 = -2 * cs, a2 = 1 - alpha / A;
            b0 = 1 + alpha * A, b1 = -2 * cs, b2 = 1 - alpha * A;
            break;
        }
        case FilterType::BandPass:
        {
            const double alpha = sn / (2.0 * correctedQ(0.5001, 2.8));
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
        }
        case FilterType::Notch:
        {
            const double alpha = sn / (2.0 * correctedQ(0.5001, 2.8));
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            b0 = 1, b1 = -2 * cs, b2 = 1;
            break;
        }
        case FilterType::HighShelf:
        {
            const double beta = std::sqrt(A) * sn / correctedQ(0.5001, 4.0);
            a0 = (A + 1) - (A - 1) * cs + beta;
            a1 = 2 * ((A - 1) - (A + 1) * cs);
            a2 = (A + 1) - (A - 1) * cs - beta;
            b0 = A * ((A + 1) + (A - 1) * cs + beta);
            b1 = -2 * A * ((A - 1) + (A + 1) * cs);
            b2 = A * ((A + 1) + (A - 1) * cs - beta);
            break;
        }
        case FilterType::LowPass2:
        {
            const double alpha = sn / (2.0 * correctedQ(0.50001, 8.0));
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2;
            break;
        }
        case FilterType::LowPass1:
        {
            // Pole -m placed so that the -3 dB point lies at f.
            const double m = std::sqrt((2 - cs) * (2 - cs) - 1) - (2 - cs);
            a0 = 1, a1 = m, a2 = 0;
            b0 = 1 + m, b1 = 0, b2 = 0;
            break;
        }
        case FilterType::AllPass:
        {
            const double alpha = sn / (2.0 * q_);
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            b0 = 1 - alpha, b1 = -2 * cs, b2 = 1 + alpha;
            break;
        }
        default:
            designedType = false; // Off and unknown types: identity
            break;
        }
        if (designedType)
        {
            // One division and five products: the designs run every few
            // samples per ray, and divisions are the slowest part of them
            // (the products differ from the quotients by an ulp at most).
            const double inv = 1.0 / a0;
            c.a0 = a0;
            c.a1 = a1 * inv;
            c.a2 = a2 * inv;
            c.b0 = b0 * inv;
            c.b1 = b1 * inv;
            c.b2 = b2 * inv;
        }
    }
    designed_ = c;

    auto& t = target_.v;
    // A zero at infinity (b0 = 0, e.g. an all-pass with alpha exactly 1) has
    // no finite root form; a vanishing leading coefficient keeps the glide
    // finite, and the exact design takes over when the glide ends.
    double lead = c.b0;
    if (std::fabs(lead) < 1e-300) lead = 1e-300;
    quadraticRoots(lead, c.b1, c.b2, &t[BiquadRoots::kZero1Re], &t[BiquadRoots::kZero1Im],
                   &t[BiquadRoots::kZero2Re], &t[BiquadRoots::kZero2Im]);
    quadraticRoots(1.0, c.a1, c.a2, &t[BiquadRoots::kPole1Re], &t[BiquadRoots::kPole1Im],
                   &t[BiquadRoots::kPole2Re], &t[BiquadRoots::kPole2Im]);
    t[BiquadRoots::kGain] = c.b0;

    if (snap_ || glideLength_ <= 0)
    {
        jumpToTarget();
        return;
    }
    for (int k = 0; k < BiquadRoots::kCount; ++k)
        increment_.v[k] = flushTiny((t[k] - current_.v[k]) * glideStep_, kGlideGuard);
    glideCounter_ = glideLength_;
}
