#pragma once

#include "gui/CAnimKnob.h"

// The panel's film-strip knob. Drags are always linear (right or up turns
// it up) whatever the host's knob mode, with a per-knob sensitivity; the
// wheel moves it by a per-knob step; Control-click or double-click resets
// it. A stepped knob shows only its detent frames, spread over part of the
// strip, while its value stays continuous (the parameter mapping quantises).
//
// Window thread, except setValue (any thread, from CControl).
class CAnimKnob3 : public CAnimKnob
{
  public:
    // stepCount 0: continuous over the whole strip. n > 0: n detents drawn
    // from strip fraction stepRangeStart to stepRangeEnd.
    CAnimKnob3(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
               CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset, int32_t stepCount = 0,
               float stepRangeStart = 0.0f, float stepRangeEnd = 1.0f);
    ~CAnimKnob3() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    // The strip frame draw() shows for the current value, always inside
    // the strip.
    int frameIndex() const override;

    // A drag of dragScale * 1000 pixels sweeps the whole range.
    void setDragScale(float scale) { dragScale_ = scale; }
    float getDragScale() const { return dragScale_; }
    // With Shift held a drag is this many times longer.
    void setFineDragFactor(float factor) { fineDragFactor_ = factor; }
    float getFineDragFactor() const { return fineDragFactor_; }
    // Value change per wheel notch, and its multiplier while Shift is held.
    void setWheelStep(float step) { wheelStep_ = step; }
    float getWheelStep() const { return wheelStep_; }
    void setWheelFineFactor(float factor) { wheelFineFactor_ = factor; }
    float getWheelFineFactor() const { return wheelFineFactor_; }

    int32_t getStepCount() const { return stepCount_; }
    float getStepRangeStart() const { return stepRangeStart_; }
    float getStepRangeEnd() const { return stepRangeEnd_; }

  private:
    float pixelsForFullRange(const CButtonState& buttons) const;

    float dragScale_ = 1.0f;
    float fineDragFactor_ = 5.0f;
    float wheelStep_ = 0.01f;
    float wheelFineFactor_ = 0.1f;
    int32_t stepCount_;
    float stepRangeStart_;
    float stepRangeEnd_;

    // Meaningful from an accepted mouse-down to the mouse-up.
    CPoint dragStartPoint_;
    float dragStartValue_ = 0.0f;
    CButtonState dragButtons_;
    float dragRangePixels_ = 1000.0f;
    float valuePerPixel_ = 0.0f;
};
