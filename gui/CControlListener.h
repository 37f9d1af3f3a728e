#pragma once

class CControl;

// Receives a control's value changes (window thread).
class CControlListener
{
  public:
    virtual void valueChanged(CControl* control) = 0;
    // Bracket a user gesture (press to release).
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}

  protected:
    ~CControlListener() = default;
};
