#include "editor/CTorvelParamDisplay.h"

CTorvelParamDisplay::CTorvelParamDisplay(const CRect& viewSize, CBitmap* backgroundBitmap,
                                         int32_t displayStyle)
    : CParamDisplay(viewSize, backgroundBitmap, displayStyle)
{
    setHoriAlign(kCenterText);
    setFont(kNormalFontVerySmall);
    setFontColor(CColor{255, 255, 255, 255});
}

CTorvelParamDisplay::~CTorvelParamDisplay() = default;
