#pragma once

#include "gui/CControl.h"
#include "gui/IMultiBitmapControl.h"

// Shows frame trunc(v * (frames - 1) + 0.5) of a strip for the value's
// fraction v of min..max; takes no input.
class CMovieBitmap : public CControl, public IMultiBitmapControl
{
  public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());
    // Frames as high as the control, as many as the strip holds.
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    int frameIndex() const;

    bool isTypeOf(const char* className) const override;
};
