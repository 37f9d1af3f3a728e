#pragma once

#include "gui/CParamDisplay.h"

#include <string>

// A one-line text field. A click gives it the keyboard focus and starts
// editing; Return, or the focus moving elsewhere, ends the edit and tells
// the listener; Escape restores the text from before the edit.
class CTextEdit : public CParamDisplay
{
  public:
    static constexpr size_t kMaxTextLength = 255;

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
              const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);

    // Longer texts are cut to kMaxTextLength bytes.
    virtual void setText(const char* newText);
    const char* getText() const { return text_.c_str(); }
    bool isEditing() const { return editing_; }

    void draw(CDrawContext* context) override;
    void valueToText(char out[256]) const override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void takeFocus() override;
    void looseFocus() override;

    bool isTypeOf(const char* className) const override;

  private:
    void endEditing(bool keep);

    std::string text_;
    std::string editText_;
    size_t caret_ = 0;
    bool editing_ = false;
};
