#pragma once

// What the parameter door needs from the effect that owns it: the preset
// memory, the editor and the host's automation callback. The effect
// implements it; tests record the calls.
namespace param
{

class ParameterHost
{
  public:
    // setParameterAutomated: the value passes the door again, then the host
    // hears of it (for indices 0..35 only: hosts know no others and some
    // misbehave on unknown indices). Any thread.
    virtual void automate(int index, float value) = 0;

    // The preset system is replacing slots (bank or preset load): the current
    // slot must not be overwritten by the values being loaded.
    virtual bool isLoadingPreset() const = 0;

    // Host parameter 0..35 into the current preset slot.
    virtual void storeInCurrentPreset(int index, float value) = 0;

    // Global host parameter into the same position of every preset slot.
    virtual void storeInAllPresets(int index, float value) = 0;

    // Moves the editor control with this tag while a window is open;
    // harmless without one. Called for every index, known or not.
    virtual void notifyEditor(int index, float value) = 0;

  protected:
    ~ParameterHost() = default;
};

} // namespace param
