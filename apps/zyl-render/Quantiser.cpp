#include "apps/zyl-render/Quantiser.h"

#include <algorithm>
#include <cmath>

Quantiser::Quantiser(int bits, bool withDither)
    : stepsPerUnit_(std::ldexp(1.0, bits - 1)), shift_(32 - bits), dither_(withDither)
{
}

double Quantiser::uniform()
{
    // xorshift64*: plenty for noise a bit below the last bit.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<double>((state_ * 0x2545F4914F6CDD1Du) >> 11) * 0x1.0p-53;
}

int Quantiser::quantise(double sample)
{
    double steps = sample * stepsPerUnit_;
    // Two uniform values give a triangle from -1 to +1 step: the rounding
    // error no longer follows the signal, and no offset is added.
    if (dither_) steps += uniform() - uniform();
    const double rounded = std::clamp(std::nearbyint(steps), -stepsPerUnit_, stepsPerUnit_ - 1.0);
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int32_t>(rounded))
                            << shift_);
}
