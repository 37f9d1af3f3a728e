#pragma once

#include "gui/COnOffButton.h"

// A two-state button (Stop, Bypass, CPU mode) whose listener hears every
// click twice: first the old value, then the new one, so the host records
// the state before and after the click.
//
// Window thread, except setValue (any thread, from CControl).
class ZylOnOffButton : public COnOffButton
{
  public:
    // Strip: two frames, each half the bitmap's height; the lower one shows
    // "on".
    ZylOnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip);
    ~ZylOnOffButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // 1 (on) from value 0.5 up, else 0.
    int frameForValue() const { return getValue() >= 0.5f ? 1 : 0; }
};
