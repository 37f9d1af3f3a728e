#pragma once

#include "engine/RotorGeometry.h"

#include <vector>

// What a rotor remembers of its input: the signal entering the rotating
// paths and the rotor phase of every sample, so that a ray can read the
// sound and the mouth position from the moment it left the mouth. Sized at
// construction for the highest rotor rate; nothing allocates afterwards.
struct RotorInputRing
{
    RotorInputRing() : input(kInputRingStorage, 0.0), phases(kInputRingSize, 0.0) {}

    // Write index of the sample being processed.
    unsigned index() const noexcept { return writeIndex; }
    // Write index of the last processed sample.
    unsigned lastIndex() const noexcept { return (writeIndex + kInputRingMask) & kInputRingMask; }

    void write(double x, double phase) noexcept
    {
        const unsigned w = writeIndex;
        input[w] = x;
        if (w < kInputRingStorage - kInputRingSize) input[w + kInputRingSize] = x;
        phases[w] = phase;
    }

    void advance() noexcept { writeIndex = (writeIndex + 1) & kInputRingMask; }

    // The input `delaySamples` before w (a delay held by clampDelay).
    double read(unsigned w, double delaySamples) const noexcept
    {
        return readInputRing(input.data(), w, delaySamples);
    }

    // The rotor phase of the sample `delaySamples` before w, without
    // interpolation.
    double phaseBefore(unsigned w, double delaySamples) const noexcept
    {
        const double position = w + kInputRingSize - delaySamples;
        return phases[static_cast<unsigned>(position) & kInputRingMask];
    }

    // The mouth as seen along the ray when the sound now arriving at w left it.
    MouthView mouthAlong(const RayPath& ray, unsigned w, double samplesPerMetre) const noexcept
    {
        const double phase = phaseBefore(w, clampDelay(ray.distanceM * samplesPerMetre));
        const double phi = frac(phase - ray.directionTurns * ray.sign);
        return viewMouth(phi, ray);
    }

    void clear() noexcept;

    std::vector<double> input;  // kInputRingStorage samples
    std::vector<double> phases; // kInputRingSize phases
    unsigned writeIndex = 0;
};
