/*
 * A preset-bar rocker whose value is -1 while its left half is held, 1 while its right half is
 * held, and 0 at rest. hover_ records which half the mouse is over. Each mouse handler updates the
 * value or hover_ and invalidates the control. draw then picks one of five strip frames, with a
 * press taking precedence over hover. The listener hears only the press, never the release.
 */
#include "editor/presetbar/CPSRockerSwitch.h"

#include "gui/StripFrames.h"

namespace
{
constexpr int kIdleFrame = 0;
constexpr int kHoverLeftFrame = 1;
constexpr int kHoverRightFrame = 2;
constexpr int kPressedLeftFrame = 3;
constexpr int kPressedRightFrame = 4;
} // namespace

CPSRockerSwitch::CPSRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                 CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset,
                                 int32_t style)
    : CRockerSwitch(size, listener, tag, heightOfOneImage, strip, offset, style)
{
}

CPSRockerSwitch::~CPSRockerSwitch() = default;

int CPSRockerSwitch::frameForState() const
{
    const float value = getValue();
    // The press is tested first, so a held left side shows frame 3 even if hover_ says right.
    if (value == -1.0f) return kPressedLeftFrame;
    if (value == 1.0f) return kPressedRightFrame;
    if (hover_ < 0) return kHoverLeftFrame;
    if (hover_ > 0) return kHoverRightFrame;
    return kIdleFrame;
}

void CPSRockerSwitch::draw(CDrawContext* context)
{
    // The strip is always read from its left edge.
    drawStripFrame(context, background_, size_, clampFrameIndex(frameForState(), subPixmaps_),
                   heightOfOneImage_, CPoint(0, backOffset_.y));
    setDirty(false);
}

int CPSRockerSwitch::sideOf(const CPoint& where) const
{
    // A point exactly on the midpoint counts as right: with left 10 and right 30, x = 20 gives 1.
    return where.x < (size_.left + size_.right) / 2 ? -1 : 1;
}

CMouseEventResult CPSRockerSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // The value is set before the listener call, so the listener reads which side was pressed.
    setValue(static_cast<float>(sideOf(where)));
    invalid();
    if (listener_) listener_->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult CPSRockerSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    // The release resets the value to 0 without telling the listener.
    setValue(0.0f);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSRockerSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // While the button is held the hover side stays put; plain moves update it just as an entry
    // does.
    if (buttons & kLButton) return kMouseEventHandled;
    return onMouseEntered(where, buttons);
}

CMouseEventResult CPSRockerSwitch::onMouseEntered(CPoint& where, const CButtonState&)
{
    hover_ = sideOf(where);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSRockerSwitch::onMouseExited(CPoint&, const CButtonState&)
{
    hover_ = 0;
    invalid();
    return kMouseEventHandled;
}
