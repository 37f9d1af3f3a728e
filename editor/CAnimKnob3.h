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
    void setDragScale(float scale) { dragScale = scale; }
    float getDragScale() const { return dragScale; }
    // With Shift held a drag is this many times longer.
    void setFineDragFactor(float factor) { fineDragFactor = factor; }
    float getFineDragFactor() const { return fineDragFactor; }
    // Value change per wheel notch, and its multiplier while Shift is held.
    void setWheelStep(float step) { wheelStep = step; }
    float getWheelStep() const { return wheelStep; }
    void setWheelFineFactor(float factor) { wheelFineFactor = factor; }
    float getWheelFineFactor() const { return wheelFineFactor; }

    int32_t getStepCount() const { return stepCount; }
    float getStepRangeStart() const { return stepRangeStart; }
    float getStepRangeEnd() const { return stepRangeEnd; }

  private:
    float pixelsForFullRange(const CButtonState& buttons) const;

    float dragScale = 1.0f;
    float fineDragFactor = 5.0f;
    float wheelStep = 0.01f;
    float wheelFineFactor = 0.1f;
    int32_t stepCount;
    float stepRangeStart;
    float stepRangeEnd;

    // Meaningful from an accepted mouse-down to the mouse-up.
    CPoint dragStartPoint;
    float dragStartValue = 0.0f;
    CButtonState dragButtons;
    float dragRangePixels = 1000.0f;
    float valuePerPixel = 0.0f;
};
