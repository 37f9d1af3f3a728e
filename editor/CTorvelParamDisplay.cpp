/*
 * Sets up a knob display with centred, very small white text; everything else is CParamDisplay's.
 */
#include "editor/CTorvelParamDisplay.h"

CTorvelParamDisplay::CTorvelParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
    setHoriAlign(kCenterText);
    setFont(kNormalFontVerySmall);
    setFontColor(CColor{255, 255, 255, 255});
}

CTorvelParamDisplay::~CTorvelParamDisplay() = default;
