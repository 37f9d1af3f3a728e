#include "editor/CSplashScreenMyView.h"

#include "editor/CAbout.h"
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFontDesc.h"
#include "gui/CFrame.h"
#include "resources/ProductVersion.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr CCoord kVersionWidth = 80;
constexpr CCoord kVersionHeight = 15;
constexpr CCoord kVersionFontSize = 10;
constexpr CColor kVersionColour{160, 159, 157, 255};
} // namespace

CSplashScreenMyView::CSplashScreenMyView(const CRect& size, CAbout* aboutZone,
                                         const CPoint& versionAt)
    : CControl(size, nullptr, 0, aboutZone->getBackground()), zone_(aboutZone),
      versionPosition_(versionAt)
{
    // The picture may outlive the zone's place in the frame for the length
    // of one event.
    zone_->remember();
}

CSplashScreenMyView::~CSplashScreenMyView()
{
    zone_->forget();
}

bool CSplashScreenMyView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CSplashScreenMyView") == 0) ||
           CControl::isTypeOf(className);
}

void CSplashScreenMyView::draw(CDrawContext* context)
{
    if (background_ != nullptr) background_->draw(context, size_, CPoint());
    context->setFont(kNormalFontVerySmall, kVersionFontSize);
    context->setFontColor(kVersionColour);
    const CCoord left = size_.left + versionPosition_.x;
    const CCoord top = size_.top + versionPosition_.y;
    // "v." and the product version (from the CMake project).
    char version[32];
    std::snprintf(version, sizeof version, "v.%s", product::kVersionText);
    context->drawString(version, CRect(left, top, left + kVersionWidth, top + kVersionHeight),
                        kLeftText, true);
    setDirty(false);
}

CMouseEventResult CSplashScreenMyView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    SharedPointer<CAbout> hold(zone_);
    CFrame* frame = zone_->getFrame();
    // Clears the modal view; the frame gives back its reference on this
    // view once the event is over.
    zone_->unSplash();
    if (frame != nullptr) frame->invalid();
    return kMouseEventHandled;
}
