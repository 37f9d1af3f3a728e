#pragma once

// What the editor's idle reads from the effect to animate the panel: the
// rotor phases behind the two markers, the amp-only switch and the MIDI
// indicators. Any thread; values written by the audio thread.
class RotaryEditorFeed
{
  public:
    // Rotor phases (turns) of horn microphone 1 and the drum microphone.
    virtual double hornPhase() const = 0;
    virtual double drumPhase() const = 0;
    // "Bypass Speakers (Amp Only)": the rotors are not heard.
    virtual bool ampOnly() const = 0;
    // 0..1 brightness of the MOD CC and SUST CC lamps.
    virtual float modIndicator() const = 0;
    virtual float sustainIndicator() const = 0;

  protected:
    ~RotaryEditorFeed() = default;
};
