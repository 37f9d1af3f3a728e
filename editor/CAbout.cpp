/*
 * A left click while the value is 0, with a frame present, sets the value to 1 and makes a picture
 * view with the version text the frame's modal view. Any other left click calls unSplash.
 */
#include "editor/CAbout.h"

#include "editor/CSplashScreenMyView.h"
#include "gui/CFrame.h"

CAbout::CAbout(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* picture,
               const CRect& toDisplay, const CPoint& offset, const CPoint& versionAt)
    : CSplashScreen(size, listener, tag, picture, toDisplay, offset), versionPosition_(versionAt)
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
    splashView_ = new CSplashScreenMyView(toDisplay_, this, versionPosition_);
    frame->setModalView(splashView_);
    invalid();
    return kMouseEventHandled;
}
