// The effect's MIDI input: the modulation wheel moves the speed lever
// continuously, the sustain pedal switches it (down fast, up slow). Nothing
// else of MIDI is used.
#pragma once

#include "vst/VstRecords.h"

#include <atomic>

// What the MIDI input needs of the effect. Called on the thread that
// delivers the events (as a rule the audio thread, before the block).
class MidiParameterHost
{
  public:
    virtual float readParameter(VstInt32 index) = 0;
    // setParameterAutomated: through the parameter door, then to the host.
    virtual void automateParameter(VstInt32 index, float value) = 0;
    // 0 no MIDI, 1..16 one channel, 17 every channel.
    virtual int midiChannelSetting() const = 0;
    // Lights the modulation indicator, which then decays on its own.
    virtual void lightModIndicator() = 0;

  protected:
    ~MidiParameterHost() = default;
};

class MidiInput
{
  public:
    // processEvents: -1 for a missing list (nothing done), otherwise 1.
    // Every event is applied at once, in list order, whatever its
    // deltaFrames: the lever holds from the next block on.
    VstInt32 processEvents(const VstEvents* events, MidiParameterHost& host) noexcept;

    // 1 while the pedal is down, 0 after its release. Any thread (the
    // editor's idle timer reads it).
    double sustainIndicator() const noexcept { return sustain_.load(std::memory_order_relaxed); }

  private:
    void handleMessage(const char midiData[3], MidiParameterHost& host) noexcept;

    std::atomic<double> sustain_{0.0};
};
