#pragma once

// Curves from a normalised value v (a 32-bit float, 0..1 in normal use) to an
// engine value. "Single precision" curves are evaluated in double and rounded
// to float before they are handed on as double, so that the engine sees the
// same numbers the presets were voiced with. Values outside 0..1 go through
// the same formulas; nothing here limits them.
namespace curve
{

// 0 at v = 0, 1.0 (0 dB) at v = 0.5, 3.983 (+12 dB) at v = 1. Single precision.
double level(float v) noexcept;

// 0 at v = 0, 1.0 at v = 1. Single precision.
double coefficient(float v) noexcept;

// 0.125 m at v = 0, 0.25 m at v = 1. Single precision.
double radiusMetres(float v) noexcept;

// 200 Hz at v = 0, 20 kHz at v = 1, exponential. Single precision.
double frequencyHz(float v) noexcept;

// 0.1 s at v = 0, 10 s at v = 1, exponential. Single precision.
double timeSec(float v) noexcept;

// 0..10 revolutions per second, product in single precision.
double speedRevPerSec(float v) noexcept;

// The horn's high-pass: e^(2.966 v) * 53.33 - 34.94 spans about 20 Hz
// (v = 0.01) to 1 kHz (v = 1); below v = 0.01 it is 0 (the filter is off).
// Double precision.
double hornHighPassHz(float v) noexcept;

// The drum's low-pass: frequencyHz, but 0 (off) at v = 1.
double drumLowPassHz(float v) noexcept;

// 0.35 m..1.65 m, evaluated in double then rounded to float.
double distanceMetres(float v) noexcept;

// -12 dB..+12 dB, in single precision.
double decibels(float v) noexcept;

// The room's factors: room size 0.5..4 (e^(ln 36·v)·0.1 + 0.4), virtual
// size 0.25..4 (e^(ln 16·v)·0.25), left/right delay 0.15..1.5 m
// (e^(ln 10·v)·0.15). Double precision.
double roomSize(float v) noexcept;
double virtualRoomSize(float v) noexcept;
double roomLrDelayMetres(float v) noexcept;

struct PanGains
{
    double left;
    double right;
};

// Constant-power pan: v = 0 hard left, 1 hard right.
PanGains panLaw(double v) noexcept;

// Position of a stepped setting with `positions` steps: trunc(v*(positions-1)
// + 0.5), product and sum in single precision. Values outside 0..1 (and NaN)
// land on the end positions instead of an out-of-range or undefined
// conversion, since callers index tables with the result.
int steppedPosition(float v, int positions) noexcept;

// A switch: on when trunc(v + 0.5) = 1.
inline bool switchOn(float v) noexcept
{
    return steppedPosition(v, 2) == 1;
}

} // namespace curve
