#pragma once

#include "gui/CControl.h"

// How a mouse drag turns a knob: following the pointer's angle round the
// centre (absolute or relative), or by the straight distance moved.
enum CKnobMode : int32_t
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode,
};

// A round control. The frame's editor chooses the drag mode; Shift makes
// drags, the wheel and arrow keys zoomFactor times finer; a Control+click
// resets to the default value.
class CKnob : public CControl
{
  public:
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle = nullptr, const CPoint& offset = CPoint());
    CKnob(const CKnob& other);
    ~CKnob() override;

    // Draws the background at the offset and a pointer line.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;

    void setZoomFactor(float factor) { zoomFactor_ = factor; }
    float getZoomFactor() const { return zoomFactor_; }
    // Pointer travel in radians, screen orientation (clockwise grows).
    void setStartAngle(float radians) { startAngle_ = radians; }
    void setRangeAngle(float radians) { rangeAngle_ = radians; }
    // Pixels of linear drag for the whole range, before zoomFactor.
    void setLinearRange(CCoord pixels) { linearRange_ = pixels; }
    float valueFromPoint(const CPoint& where) const;

    bool isTypeOf(const char* className) const override;

  protected:
    CBitmap* handle_;
    float zoomFactor_ = 10.0f;
    float startAngle_;
    float rangeAngle_;
    CCoord linearRange_ = 200;

  private:
    CCoord dragRange(const CButtonState& buttons) const;

    int32_t dragMode_ = kCircularMode;
    CPoint firstPoint_;
    float entryValue_ = 0;
    float valuePerPixel_ = 0;
    CButtonState dragButtons_;
    float lastAngleValue_ = 0;
};
