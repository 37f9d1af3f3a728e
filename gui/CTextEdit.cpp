/*
 * Implements the one-line text field. The committed text_ is what the field shows at rest, and
 * editing works on a copy, editText_, with a caret counted in bytes. A click asks the frame for
 * focus, and its takeFocus call copies text_ into editText_ with the caret at the end. onKeyDown
 * edits the copy, and endEditing either commits it and calls valueChanged or drops it. draw and
 * valueToText both read whichever string is current, so the painted text and the caret position
 * come from the same string.
 */
#include "gui/CTextEdit.h"

#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

#include <cmath>
#include <cstring>

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text,
                     CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
    listener_ = listener;
    tag_ = tag;
    setMouseEnabled(true);
    setWantsFocus(true);
    setText(text);
}

void CTextEdit::setText(const char* newText)
{
    // Null counts as an empty text; a 300-byte string keeps its first 255 bytes. While editing, a
    // new text is not shown, and a kept edit later overwrites it with editText_.
    std::string next = newText ? newText : "";
    if (next.size() > kMaxTextLength) next.resize(kMaxTextLength);
    // An unchanged text does not mark the view dirty, so repeating the same setText causes no
    // redraw.
    if (next == text_) return;
    text_ = std::move(next);
    setDirty(true);
}

void CTextEdit::valueToText(char out[256]) const
{
    const std::string& shown = editing_ ? editText_ : text_;
    // strncpy adds no terminator when the source fills the 255 bytes, so it is written by hand;
    // kMaxTextLength of 255 keeps every text inside the buffer.
    std::strncpy(out, shown.c_str(), 255);
    out[255] = '\0';
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!(style_ & kNoDrawStyle))
    {
        char shown[256];
        valueToText(shown);
        if (editing_)
        {
            // While typing the field looks like an input box.
            context->setFillColor(backColor_);
            context->setFrameColor(frameColor_);
            context->drawRect(size_, kDrawFilledAndStroked);
        }
        else
            drawBackground(context);
        drawText(context, shown);
        if (editing_)
        {
            // Caret after the caret'th byte of the text as laid out by drawText.
            context->setFont(font_);
            // The text's start is recomputed from the alignment. E.g. a 100-wide field at left 10
            // with 40-wide centred text starts at 10 + 30 = 40. A caret after 12 pixels of text
            // then sits at floor(52) + 0.5 = 52.5, the middle of a pixel column, so the 1-pixel
            // line stays sharp.
            const CCoord whole = context->getStringWidth(shown);
            CCoord start = size_.left;
            if (horiAlign_ == kCenterText)
                start = size_.left + (size_.getWidth() - whole) / 2;
            else if (horiAlign_ == kRightText)
                start = size_.right - whole;
            const CCoord x =
                std::floor(start + context->getStringWidth(editText_.substr(0, caret_).c_str())) +
                0.5;
            context->setFrameColor(fontColor_);
            context->setLineWidth(1);
            context->drawLine(CPoint(x, size_.top + 2), CPoint(x, size_.bottom - 2));
        }
    }
    // The view is marked clean even under kNoDrawStyle, when nothing was painted.
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // Only the left button starts editing; other buttons are reported as not handled.
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // With a frame, focus is requested from it and the frame calls takeFocus; a field with no
    // frame starts editing directly.
    if (CFrame* frame = getFrame())
        frame->setFocusView(this);
    else
        takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    // A repeated focus call must not reset the typed text or the caret.
    if (editing_) return;
    editing_ = true;
    editText_ = text_;
    caret_ = editText_.size();
    if (CFrame* frame = getFrame())
    {
        // The native window also asks for the operating system's keyboard focus, so keys reach
        // this frame.
        if (IPlatformFrame* platform = frame->getPlatformFrame()) platform->takeFocus();
    }
    invalid();
}

void CTextEdit::looseFocus()
{
    // Losing focus keeps the typed text, so clicking elsewhere commits like Return.
    endEditing(true);
}

void CTextEdit::endEditing(bool keep)
{
    // This guard makes a second call do nothing. Return followed by the frame's looseFocus
    // therefore notifies once, and after Escape the later looseFocus cannot commit the dropped
    // text.
    if (!editing_) return;
    editing_ = false;
    if (keep) text_ = editText_;
    invalid();
    // valueChanged runs after the state is final, so a listener reading getText or isEditing sees
    // the committed result.
    if (keep) valueChanged();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    if (!editing_) return -1;
    switch (keyCode.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
    case VKEY_ESCAPE:
    {
        // The reference is held because notifying the listener and changing focus may release this
        // field before the function returns.
        SharedPointer<CTextEdit> hold(this);
        endEditing(keyCode.virt != VKEY_ESCAPE);
        if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        return 1;
    }
    case VKEY_BACK:
        // Backspace erases the byte before the caret and moves the caret back; caret 3 in "abcd"
        // leaves "abd" with caret 2.
        if (caret_ > 0) editText_.erase(--caret_, 1);
        break;
    case VKEY_DELETE:
        if (caret_ < editText_.size()) editText_.erase(caret_, 1);
        break;
    case VKEY_LEFT:
        if (caret_ > 0) --caret_;
        break;
    case VKEY_RIGHT:
        if (caret_ < editText_.size()) ++caret_;
        break;
    case VKEY_HOME:
        caret_ = 0;
        break;
    case VKEY_END:
        caret_ = editText_.size();
        break;
    default:
        // Only printable ASCII (32 to 126) without Control, Command or Alt is typed; any other key
        // returns -1 as unused.
        if (keyCode.virt != 0 || keyCode.character < 32 || keyCode.character > 126 ||
            (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND | MODIFIER_ALTERNATE)))
            return -1;
        // At kMaxTextLength the key is taken, but nothing is inserted.
        if (editText_.size() < kMaxTextLength)
            editText_.insert(caret_++, 1, static_cast<char>(keyCode.character));
        break;
    }
    // Every handled key redraws the field, caret moves included.
    invalid();
    return 1;
}

bool CTextEdit::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CTextEdit") == 0) ||
           CParamDisplay::isTypeOf(className);
}
