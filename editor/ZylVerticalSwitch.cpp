#include "editor/ZylVerticalSwitch.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cmath>
#include <cstring>

namespace
{
// The lever's knob swings through +-40 degrees on a pivot, so its height on
// screen is sin(angle): the travel from sin 40 deg (top) to -sin 40 deg
// (bottom) is turned back into an angle and spread linearly over the
// frames.
constexpr double kSinHalfSwing = 0.642788;    // sin 40 deg
constexpr double kSinFullSwing = 1.28558;     // 2 sin 40 deg
constexpr double kTravelPerRadian = 0.716197; // 1 / (80 deg in radians): the whole swing is 1
constexpr float kWholeNotchThreshold = 0.1f;  // as the knobs: larger wheel moves count as one notch
} // namespace

ZylVerticalSwitch::ZylVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                     CBitmap* strip, float dragTop, float dragBottom,
                                     const CPoint& offset)
    : CControl(size, listener, tag, strip), dragTop_(dragTop), dragBottom_(dragBottom)
{
    backOffset_ = offset;
    heightOfOneImage_ = size.getHeight();
    subPixmaps_ = strip ? stripFrameCount(strip->getHeight(), heightOfOneImage_) : 0;
    setDirty(true);
    setDefaultValue(0.0f);
    setWantsFocus(true);
}

ZylVerticalSwitch::ZylVerticalSwitch(const ZylVerticalSwitch& other)
    : CControl(other), IMultiBitmapControl(other), dragTop_(other.dragTop_),
      dragBottom_(other.dragBottom_), wheelStep_(other.wheelStep_),
      wheelFineFactor_(other.wheelFineFactor_)
{
}

ZylVerticalSwitch::~ZylVerticalSwitch() = default;

bool ZylVerticalSwitch::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "ZylVerticalSwitch") == 0) ||
           CControl::isTypeOf(className);
}

int ZylVerticalSwitch::frameIndex() const
{
    // Value 1 is the top picture (frame 0).
    return clampFrameIndex((subPixmaps_ - 1) * (1.0 - getValueNormalized()) + 0.5, subPixmaps_);
}

void ZylVerticalSwitch::draw(CDrawContext* context)
{
    if (background_)
        drawStripFrame(context, background_, size_, frameIndex(), heightOfOneImage_, backOffset_);
    setDirty(false);
}

CMouseEventResult ZylVerticalSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    if (checkDefaultValue(buttons))
    {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult ZylVerticalSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult ZylVerticalSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventHandled;
    float y = static_cast<float>(where.y - size_.top);
    if (y < dragTop_)
        y = dragTop_;
    else if (y > dragBottom_)
        y = dragBottom_;
    const float travel = dragBottom_ - dragTop_;
    const float t = travel > 0.0f ? (y - dragTop_) / travel : 0.0f;
    const double angle = std::asin(kSinHalfSwing - t * kSinFullSwing);
    const float position = static_cast<float>(0.5 - angle * kTravelPerRadian); // 0 top .. 1 bottom
    float fraction = position;
    if (subPixmaps_ > 1)
        fraction = std::trunc(static_cast<float>(subPixmaps_) * position) /
                   static_cast<float>(subPixmaps_ - 1);
    setValue(vmin_ + (vmax_ - vmin_) * fraction);
    bounceValue();
    // Travel runs top to bottom, the value bottom (chorale) to top (tremolo).
    setValue(vmax_ - (getValue() - vmin_));
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

bool ZylVerticalSwitch::onWheel(const CPoint&, float distance, const CButtonState& buttons)
{
    float notches = distance;
    if (notches > kWholeNotchThreshold)
        notches = 1.0f;
    else if (notches < -kWholeNotchThreshold)
        notches = -1.0f;
    float step = notches * wheelStep_;
    if (buttons & kShift) step *= wheelFineFactor_;
    applyWheelStep(step);
    return true;
}

int ZylVerticalSwitch::currentStep() const
{
    return clampFrameIndex((subPixmaps_ - 1) * static_cast<double>(getValueNormalized()) + 0.5,
                           subPixmaps_);
}

float ZylVerticalSwitch::valueForStep(int step) const
{
    return vmin_ + static_cast<float>(step) / static_cast<float>(subPixmaps_ - 1) * (vmax_ - vmin_);
}

int32_t ZylVerticalSwitch::onKeyDown(VstKeyCode& keyCode)
{
    if (keyCode.modifier != 0 || subPixmaps_ < 2) return -1;
    // The arrows step the value, not the picture: up lowers it by one
    // frame (the lever moves down, towards chorale).
    const int step = currentStep();
    if (keyCode.virt == VKEY_UP)
    {
        if (step > 0) setValue(valueForStep(step - 1));
    }
    else if (keyCode.virt == VKEY_DOWN)
    {
        if (step < subPixmaps_ - 1) setValue(valueForStep(step + 1));
    }
    else
        return -1; // keys the lever does not use go on to the host
    if (!isDirty()) return -1;
    invalid();
    beginEdit();
    valueChanged();
    endEdit();
    return 1;
}

bool ZylVerticalSwitch::sizeToFit()
{
    if (!background_) return false;
    const CRect fitted(size_.left, size_.top, size_.left + background_->getWidth(),
                       size_.top + heightOfOneImage_);
    setViewSize(fitted);
    setMouseableArea(fitted);
    return true;
}
