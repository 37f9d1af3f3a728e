#pragma once

#include "gui/CParamDisplay.h"

// A knob's value display: small white text centred over the panel art
// under it. The text comes from the value-to-text callback the panel sets;
// each draw repaints the background bitmap at the display's own offset
// first, so old text never shows through.
//
// Window thread, except setValue (any thread, from CControl).
class CTorvelParamDisplay : public CParamDisplay
{
  public:
    CTorvelParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    ~CTorvelParamDisplay() override;
};
