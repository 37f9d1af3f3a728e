#pragma once

#include "gui/CControlListener.h"
#include "gui/CView.h"

#include <atomic>

// A view with a value, a tag and a listener. The value may be set from any
// thread (a parameter change on the audio thread): it is a relaxed atomic,
// so a draw reads either the old or the new value, never a mixture, and the
// change shows at the next idle because a control is dirty whenever its
// value differs from the value it last drew.
class CControl : public CView
{
  public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    CControl(const CControl& other);

    // Any thread.
    virtual void setValue(float newValue) { value_.store(newValue, std::memory_order_relaxed); }
    virtual float getValue() const { return value_.load(std::memory_order_relaxed); }
    // The value as a fraction of min..max (0 when the range is empty).
    float getValueNormalized() const;

    void setMin(float v) { vmin_ = v; }
    float getMin() const { return vmin_; }
    void setMax(float v) { vmax_ = v; }
    float getMax() const { return vmax_; }
    void setDefaultValue(float v) { defaultValue_ = v; }
    float getDefaultValue() const { return defaultValue_; }
    void setWheelInc(float v) { wheelInc_ = v; }
    float getWheelInc() const { return wheelInc_; }
    void setTag(int32_t t) { tag_ = t; }
    int32_t getTag() const { return tag_; }
    void setListener(CControlListener* l) { listener_ = l; }
    CControlListener* getListener() const { return listener_; }
    void setBackOffset(const CPoint& offset) { backOffset_ = offset; }
    const CPoint& getBackOffset() const { return backOffset_; }

    // Limits the value to min..max; NaN becomes min.
    void bounceValue();
    // A Control+left click (nothing else held) resets to the default value
    // and tells the listener when that changed anything. True when it did
    // apply.
    virtual bool checkDefaultValue(const CButtonState& buttons);

    // Tells the listener about the current value.
    virtual void valueChanged();
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing_ > 0; }

    // Dirty: the value differs from the one last drawn, or marked so.
    bool isDirty() const override;
    void setDirty(bool state = true) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    bool isTypeOf(const char* className) const override;

  protected:
    // Window thread: moves the value by a wheel step, limits it and, when it
    // changed, redraws and reports it inside one edit.
    void applyWheelStep(float step);

    CControlListener* listener_;
    int32_t tag_;
    float vmin_ = 0.0f;
    float vmax_ = 1.0f;
    float defaultValue_ = 0.5f;
    float wheelInc_ = 0.1f;
    CPoint backOffset_;
    // Window thread: the value the last draw showed.
    float oldValue_;

  private:
    std::atomic<float> value_{0.0f};
    int editing_ = 0;
};
