// Rounds samples to a short integer word (16 or 8 bits), with TPDF dither
// unless it is turned off: without it, a quiet passage or a fading tail
// turns into a square wave of the last bit with half a step of offset.
#pragma once

#include <cstdint>

class Quantiser
{
  public:
    Quantiser(int bits, bool dither);

    // Full scale is -1..1; the result is the word left-aligned in 32 bits,
    // limited to the word's range.
    int quantise(double sample);

  private:
    // Uniform in [0, 1) from a fixed seed, so that a render is repeatable.
    double uniform();

    double stepsPerUnit_; // 2^(bits-1): one step is the word's last bit
    int shift_;           // 32 - bits
    bool dither_;
    std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};
