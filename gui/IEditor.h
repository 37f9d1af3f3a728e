#pragma once

#include <cstdint>

// The editor a frame belongs to, as the controls see it.
class IEditor
{
  public:
    // The knob mode the controls follow (kCircularMode, kRelativCircularMode,
    // kLinearMode).
    virtual int32_t getKnobMode() const = 0;
    // Window thread: the editor's whole idle work, its frame's included. A
    // platform window calls it from a timer when the host sends no idle
    // calls. The default does nothing.
    virtual void idle() {}

  protected:
    ~IEditor() = default;
};
