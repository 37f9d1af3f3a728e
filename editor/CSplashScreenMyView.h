#pragma once

#include "gui/CControl.h"

class CAbout;

// The about picture with the version printed on it, shown as the frame's
// modal view; a left click anywhere on it hides it.
//
// Window thread.
class CSplashScreenMyView : public CControl
{
  public:
    CSplashScreenMyView(const CRect& size, CAbout* zone, const CPoint& versionAt);
    ~CSplashScreenMyView() override;
    CSplashScreenMyView(const CSplashScreenMyView&) = delete;
    CSplashScreenMyView& operator=(const CSplashScreenMyView&) = delete;

    bool isTypeOf(const char* className) const override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

  private:
    CAbout* zone_;
    CPoint versionPosition_;
};
