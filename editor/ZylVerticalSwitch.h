#pragma once

#include "gui/CControl.h"
#include "gui/IMultiBitmapControl.h"

// The speed lever: a strip of lever pictures, frame 0 up (value 1,
// tremolo) to the last frame down (value 0, chorale). Dragging follows the
// lever's knob along its arc and snaps to the strip's frames; the wheel
// and the up/down keys step it; Control-click returns it to the default.
//
// Window thread, except setValue (any thread, from CControl).
class ZylVerticalSwitch : public CControl, public IMultiBitmapControl
{
  public:
    // dragTop, dragBottom: pixel rows, relative to the top of the control,
    // where the travel of the lever's knob begins and ends. The control is
    // as high as one strip frame.
    ZylVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip,
                      float dragTop, float dragBottom, const CPoint& offset = CPoint());
    ZylVerticalSwitch(const ZylVerticalSwitch& other);
    ~ZylVerticalSwitch() override;

    bool isTypeOf(const char* className) const override;
    CBaseObject* newCopy() const override { return new ZylVerticalSwitch(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    // Sizes the control to one strip frame; false without a strip.
    bool sizeToFit() override;

    // The strip frame draw() shows for the current value, always inside
    // the strip.
    int frameIndex() const;

    float getDragTop() const { return dragTop_; }
    float getDragBottom() const { return dragBottom_; }
    void setWheelStep(float step) { wheelStep_ = step; }
    float getWheelStep() const { return wheelStep_; }
    void setWheelFineFactor(float factor) { wheelFineFactor_ = factor; }
    float getWheelFineFactor() const { return wheelFineFactor_; }

  private:
    // The lever position 0..frames-1 the value is nearest to.
    int currentStep() const;
    float valueForStep(int step) const;

    float dragTop_;
    float dragBottom_;
    float wheelStep_ = 0.1f;
    float wheelFineFactor_ = 0.1f;
};
