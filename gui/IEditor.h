#pragma once

#include <cstdint>

// The editor a frame belongs to, as the controls see it.
class IEditor
{
  public:
    // The knob mode the controls follow (kCircularMode, kRelativCircularMode,
    // kLinearMode).
    virtual int32_t getKnobMode() const = 0;

  protected:
    ~IEditor() = default;
};
