#include "gui/CSplashScreen.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

#include <cstring>

namespace
{
// The picture over the window; a left click on it hides it again.
class SplashPicture : public CView
{
  public:
    SplashPicture(const CRect& area, CSplashScreen* owner) : CView(area), zone(owner)
    {
        zone->remember();
        setBackground(owner->getBackground());
    }
    ~SplashPicture() override { zone->forget(); }
    SplashPicture(const SplashPicture&) = delete;
    SplashPicture& operator=(const SplashPicture&) = delete;

    void draw(CDrawContext* context) override
    {
        if (background) background->draw(context, size, zone->getDisplayOffset());
    }

    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        if (!(buttons & kLButton)) return kMouseEventNotHandled;
        SharedPointer<CSplashScreen> hold(zone);
        hold->unSplash();
        return kMouseEventHandled;
    }

  private:
    CSplashScreen* zone;
};
} // namespace

CSplashScreen::CSplashScreen(const CRect& viewSize, CControlListener* controlListener,
                             int32_t controlTag, CBitmap* backgroundBitmap,
                             const CRect& displayRect, const CPoint& offset)
    : CControl(viewSize, controlListener, controlTag, backgroundBitmap), toDisplay(displayRect),
      displayOffset(offset)
{
}

void CSplashScreen::draw(CDrawContext*)
{
    setDirty(false);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (getValue() == 0.0f && frame)
    {
        setValue(1.0f);
        splashView = new SplashPicture(toDisplay, this);
        frame->setModalView(splashView);
    }
    else
        unSplash();
    valueChanged();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::unSplash()
{
    setValue(0.0f);
    CFrame* frame = getFrame();
    if (frame && splashView && frame->getModalView() == splashView) frame->setModalView(nullptr);
    splashView = nullptr;
    invalid();
}

bool CSplashScreen::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CSplashScreen") == 0) ||
           CControl::isTypeOf(className);
}
