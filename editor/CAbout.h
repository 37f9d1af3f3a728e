#pragma once

#include "gui/CSplashScreen.h"

// The invisible hot zone on the panel's product title: a left click shows
// the about picture over the panel as the frame's modal view (value 1); a
// click on the picture hides it again (value 0). While it is shown the
// editor leaves its animated controls alone.
//
// Window thread.
class CAbout : public CSplashScreen
{
  public:
    // versionAt: top-left of the version text, relative to toDisplay.
    CAbout(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* picture,
           const CRect& toDisplay, const CPoint& offset, const CPoint& versionAt);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    const CPoint& getVersionPosition() const { return versionPosition_; }

  private:
    CPoint versionPosition_;
};
