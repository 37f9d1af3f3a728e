#pragma once

#include "gui/CKnob.h"
#include "gui/IMultiBitmapControl.h"

// A knob drawn as one frame of a film strip: frame 0 at the minimum, the
// last frame at the maximum.
class CAnimKnob : public CKnob, public IMultiBitmapControl
{
  public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());
    // Frames of the control's height, as many as the strip holds.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    // The frame draw() picks for the current value.
    virtual int frameIndex() const;

    bool isTypeOf(const char* className) const override;
};
