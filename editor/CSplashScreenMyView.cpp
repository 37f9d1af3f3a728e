#include "editor/CSplashScreenMyView.h"

#include "editor/CAbout.h"
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFontDesc.h"
#include "gui/CFrame.h"

#include <cstring>

namespace
{
constexpr CCoord kVersionWidth = 80;
constexpr CCoord kVersionHeight = 15;
constexpr CCoord kVersionFontSize = 10;
constexpr CColor kVersionColour{160, 159, 157, 255};
} // namespace

CSplashScreenMyView::CSplashScreenMyView(const CRect& viewSize, CAbout* aboutZone,
                                         const CPoint& versionAt)
    : CControl(viewSize, nullptr, 0, aboutZone->getBackground()), zone(aboutZone),
      versionPosition(versionAt)
{
    // The picture may outlive the zone's place in the frame for the length
    // of one event.
    zone->remember();
}

CSplashScreenMyView::~CSplashScreenMyView()
{
    zone->forget();
}

bool CSplashScreenMyView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CSplashScreenMyView") == 0) ||
           CControl::isTypeOf(className);
}

void CSplashScreenMyView::draw(CDrawContext* context)
{
    if (background != nullptr) background->draw(context, size, CPoint());
    context->setFont(kNormalFontVerySmall, kVersionFontSize);
    context->setFontColor(kVersionColour);
    const CCoord left = size.left + versionPosition.x;
    const CCoord top = size.top + versionPosition.y;
    context->drawString(kVersionText, CRect(left, top, left + kVersionWidth, top + kVersionHeight),
                        kLeftText, true);
    setDirty(false);
}

CMouseEventResult CSplashScreenMyView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    SharedPointer<CAbout> hold(zone);
    CFrame* frame = zone->getFrame();
    // Clears the modal view; the frame gives back its reference on this
    // view once the event is over.
    zone->unSplash();
    if (frame != nullptr) frame->invalid();
    return kMouseEventHandled;
}
