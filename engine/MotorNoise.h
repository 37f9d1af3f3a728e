#pragma once

#include "engine/BiquadFilter.h"

// The mechanical noise heard through one rotor microphone: the motor hum at
// slow speed, the air stirred by the spinning rotor at fast speed (read from
// a table in step with the rotor angle, so its rhythm follows acceleration
// and braking) and the one-shot click of the speed switch.
//
// Single-threaded: every operation runs on the audio thread, called by the
// owning rotor or by the engine. Settings that arrive on the parameter
// thread are stored by the engine and applied here at a block start.
class MotorNoise
{
  public:
    // Which table set the player reads: the two horn microphones use
    // different motor loops and read the rotation table 8 revolutions apart.
    enum class Kind
    {
        HornLeft,
        HornRight,
        Drum
    };

    // Construction: rate 44100 Hz, distance 1 m (filters as designed there),
    // every volume 0, positions 0, click off.
    explicit MotorNoise(Kind kind);

    Kind kind() const { return kind_; }

    // Audio thread (rotor setRotorRate / resetState / rebuildFilters).
    // The player runs at the rotor rate, whatever it is; a rate that is not
    // finite or lies outside [1 kHz, 1 MHz] is replaced by 44100 Hz.
    // Restarts both table positions at 0, cancels a running click, re-applies
    // the distance and moves the filters to the new rate in gliding mode.
    void setSampleRate(double rateHz);

    // Audio thread. Microphone distance: output gain (0.3/d)^0.25 (horn) or
    // (0.3/d)^0.1 (drum) and the output band-pass Q. Non-positive or
    // non-finite distances are ignored.
    void setDistance(double distanceM);

    // Audio thread. Levels as the value k of the level curve of the setting
    // ("Slow/Fast/Decel/Accel Sample Volume"); each player applies its own
    // scale, so the engine passes the same k to all three players.
    void setSlowVolume(double k);
    void setFastVolume(double k);
    void setClickVolume(double k); // "Decel Sample Volume" sets the click level
    void setAccelVolume(double k); // stored only: it has no audible effect

    // Audio thread. Table positions to 0, click off, filter histories
    // cleared and the filters snapped to their designs (then gliding again).
    void reset();

    // Audio thread (engine, at the block start after a "Speed" switch move).
    void triggerClick();

    // Audio thread, every rotor sample from the rotor's static ray: the
    // microphone level (already times the rotor's noise level), the rotor
    // phase, the microphone angle (turns) and the rotor increment (turns per
    // rotor sample).
    void update(double level, double phase, double micAngle, double increment) noexcept
    {
        level_ = level;
        phase_ = phase;
        micAngle_ = micAngle;
        increment_ = increment;
    }

    // Audio thread, once per rotor sample after update(): advances the
    // player and returns its sample; output() returns it again afterwards.
    double process() noexcept;
    double output() const noexcept { return output_; }

    // Read-back, for the engine and tests.
    double sampleRate() const { return rateHz_; }
    double distance() const { return distanceM_; }
    double distanceGain() const { return distanceGain_; }
    double slowVolume() const { return slowVolume_; }
    double fastVolume() const { return fastVolume_; }
    double clickVolume() const { return clickVolume_; }
    double accelVolume() const { return accelVolume_; }
    bool clickActive() const { return clickOn_; }
    double clickPosition() const { return clickPos_; }
    double rotationPhase() const { return rotPhase_; }
    const BiquadFilter& outputFilter() const { return bandPass_; }
    const BiquadFilter& drumLoopFilter() const { return loopLowPass_; }
    const BiquadFilter& drumRotationFilter() const { return rotationHighShelf_; }

    // Weights of the motor loop and of the rotation noise for an increment
    // (turns per sample) at this player's rate; exposed for tests.
    struct Weights
    {
        double loop;
        double rotation;
        double x; // position between the two speed thresholds, 0..1
    };
    Weights weightsFor(double increment) const noexcept;

  private:
    double processHorn(const Weights& w) noexcept;
    double processDrum(const Weights& w) noexcept;
    double clickSample() noexcept;
    void moveDrumFilters(double x);

    const Kind kind_;

    // Settings.
    double rateHz_ = 44100.0;
    double distanceM_ = 1.0;
    double slowVolume_ = 0.0;
    double fastVolume_ = 0.0;
    double clickVolume_ = 0.0;
    double accelVolume_ = 0.0;

    // Derived.
    double invRate_ = 1.0 / 44100.0;
    double step_ = 1.0;      // table samples per player sample (tables run at 44100 Hz)
    double lowSpeed_ = 0.0;  // turns per sample below which only the loop sounds
    double highSpeed_ = 0.0; // turns per sample above which only the rotation noise sounds
    double distanceGain_ = 1.0;
    double rotationOffset_ = 0.0; // turns: where the microphone meets the table

    BiquadFilter bandPass_;
    BiquadFilter loopLowPass_;       // drum only
    BiquadFilter rotationHighShelf_; // drum only

    // Delivered by the rotor.
    double level_ = 0.0;
    double phase_ = 0.0;
    double micAngle_ = 0.0;
    double increment_ = 0.0;

    // Running state.
    double loopPos_ = 0.0; // horn: table samples; drum: phase 0..1
    double rotPhase_ = 0.0;
    bool clickOn_ = false;
    double clickPos_ = 0.0;
    double clickGain_ = 0.0;
    double clickFactor_ = 1.0;
    double designedX_ = -1.0; // drum filter position last designed
    int filterCounter_ = 0;
    double output_ = 0.0;
};
