#pragma once

#include "gui/CControl.h"

// A hot zone that, when clicked, shows its background bitmap in a display
// rectangle as the frame's modal view; a click on the picture hides it.
// The value is 1 while shown, 0 while hidden.
class CSplashScreen : public CControl
{
  public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint());

    // The zone itself is invisible.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Hides the picture: value 0, and the modal view this zone opened (if it
    // is still the frame's) is cleared.
    virtual void unSplash();

    const CRect& getDisplayRect() const { return toDisplay_; }
    const CPoint& getDisplayOffset() const { return displayOffset_; }

    bool isTypeOf(const char* className) const override;

  protected:
    CRect toDisplay_;
    CPoint displayOffset_;
    // The modal view opened by this zone; the frame owns it.
    CView* splashView_ = nullptr;
};
