#pragma once

#include "engine/DrumRotor.h"
#include "engine/HornRotor.h"

#include <cstdint>
#include <vector>

// Settings close to the factory sound, for rotors driven directly by tests.
// The motor runs at its fast speed from the first sample (the rate is set
// after the lever, so the speed jumps to its target).
inline void configureHorn(HornRotor& h, double rateHz, double micAngle = -0.31)
{
    h.setSlowSpeed(0.673);
    h.setFastSpeed(6.771);
    h.setAccelTime(0.617);
    h.setDecelTime(0.784);
    h.setLever(0.0);
    h.setFlip(1.0);
    h.setRotorRate(rateHz, 1);
    h.setAmRadius(0.2);
    h.setFmRadius(0.15);
    h.setMicAngle(micAngle);
    h.setMicDistance(1.0);
    h.setAttenuation(0.995);
    h.setAttenuationDistance(2.068);
    h.setAttenuationDecayExp(1.0);
    h.setReflectionCoeff(0.825);
    h.setReflectionLpf(0.697);
    h.setStaticFilterCutoff(650.339);
    h.setAmplitudeFloor(0.595);
    h.setOpenBackMode(1);
    HornRayGains& g = h.rayGains();
    g = {0.4977, 0.5, 0.5, 0.5, 0.5, 0.5, 0.559, 0.697, 0.353};
    h.updateGeometry();
    h.rebuildFilters();
    h.resetState();
}

inline void configureDrum(DrumRotor& d, double rateHz, double micAngle = 0.0)
{
    d.setSlowSpeed(0.931);
    d.setFastSpeed(6.528);
    d.setAccelTime(3.3);
    d.setDecelTime(4.6);
    d.setLever(0.0);
    d.setFlip(1.0);
    d.setRotorRate(rateHz, 1);
    d.setAmRadius(0.202);
    d.setFmRadius(0.2);
    d.setMicAngle(micAngle);
    d.setMicDistance(0.35);
    d.setAttenuation(0.984);
    d.setAttenuationDistance(1.962);
    d.setAttenuationDecayExp(1.001);
    d.setReflectionCoeff(0.826);
    d.setReflectionLpf(0.26);
    d.setStaticFilterCutoff(20000.0);
    d.setSplitterFrequency(100.0);
    d.setFilterSaturation(0.016);
    DrumRayGains& g = d.rayGains();
    g = {0.5, 0.5, 0.5, 0.5, 0.5, 0.531};
    d.updateGeometry();
    d.rebuildFilters();
    d.resetState();
}

// Deterministic white noise in [−amplitude, amplitude].
inline std::vector<double> whiteNoise(std::size_t n, double amplitude, std::uint32_t seed = 1)
{
    std::vector<double> out(n);
    std::uint32_t s = seed;
    for (double& x : out)
    {
        s = s * 1664525u + 1013904223u; // the Numerical Recipes LCG
        x = amplitude * (static_cast<double>(s) / 2147483648.0 - 1.0);
    }
    return out;
}
