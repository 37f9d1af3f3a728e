#include "editor/CAbout.h"

#include "editor/CSplashScreenMyView.h"
#include "gui/CFrame.h"

CAbout::CAbout(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
               CBitmap* picture, const CRect& displayRect, const CPoint& offset,
               const CPoint& versionAt)
    : CSplashScreen(viewSize, controlListener, controlTag, picture, displayRect, offset),
      versionPosition(versionAt)
{
}

CMouseEventResult CAbout::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (getValue() != 0.0f || frame == nullptr)
    {
        unSplash();
        return kMouseEventHandled;
    }
    setValue(1.0f);
    // The frame takes over the view's first reference; unSplash hands it
    // back when the picture goes.
    splashView = new CSplashScreenMyView(toDisplay, this, versionPosition);
    frame->setModalView(splashView);
    invalid();
    return kMouseEventHandled;
}
