/*
 * A click zone that, on a left click, puts a picture over the frame as its modal view. A later
 * click on the zone or on the picture removes it. The zone's value is 1 while the picture is shown
 * and 0 otherwise, and the listener hears each click on the zone. SplashPicture holds a reference
 * to its zone for its whole life. It draws the zone's bitmap at the zone's display offset.
 */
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
    SplashPicture(const CRect& area, CSplashScreen* owner) : CView(area), zone_(owner)
    {
        zone_->remember();
        setBackground(owner->getBackground());
    }
    // Releases the reference taken on construction.
    ~SplashPicture() override { zone_->forget(); }
    SplashPicture(const SplashPicture&) = delete;
    SplashPicture& operator=(const SplashPicture&) = delete;

    void draw(CDrawContext* context) override
    {
        if (background_) background_->draw(context, size_, zone_->getDisplayOffset());
    }

    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        if (!(buttons & kLButton)) return kMouseEventNotHandled;
        // The hold keeps the zone alive through unSplash even if removing the picture drops the
        // picture's reference to it.
        SharedPointer<CSplashScreen> hold(zone_);
        hold->unSplash();
        return kMouseEventHandled;
    }

  private:
    CSplashScreen* zone_;
};
} // namespace

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag,
                             CBitmap* background, const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay_(toDisplay), displayOffset_(offset)
{
}

void CSplashScreen::draw(CDrawContext*)
{
    // The zone itself paints nothing; only the picture shows the bitmap.
    setDirty(false);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    // Without a frame there is nowhere to show the picture, so a click falls through to unSplash
    // and leaves the value at 0.
    if (getValue() == 0.0f && frame)
    {
        setValue(1.0f);
        splashView_ = new SplashPicture(toDisplay_, this);
        frame->setModalView(splashView_);
    }
    else
        unSplash();
    // The listener is notified on both opening and closing.
    valueChanged();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::unSplash()
{
    setValue(0.0f);
    CFrame* frame = getFrame();
    // The modal view is cleared only while it is still this zone's picture, so another modal view
    // is left in place.
    if (frame && splashView_ && frame->getModalView() == splashView_) frame->setModalView(nullptr);
    splashView_ = nullptr;
    invalid();
}

bool CSplashScreen::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CSplashScreen") == 0) ||
           CControl::isTypeOf(className);
}
