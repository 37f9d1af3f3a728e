#include "gui/CTextEdit.h"

#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

#include <cmath>
#include <cstring>

CTextEdit::CTextEdit(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
                     const char* initialText, CBitmap* backgroundBitmap, int32_t editStyle)
    : CParamDisplay(viewSize, backgroundBitmap, editStyle)
{
    listener = controlListener;
    tag = controlTag;
    setMouseEnabled(true);
    setWantsFocus(true);
    setText(initialText);
}

void CTextEdit::setText(const char* newText)
{
    std::string next = newText ? newText : "";
    if (next.size() > kMaxTextLength) next.resize(kMaxTextLength);
    if (next == text) return;
    text = std::move(next);
    setDirty(true);
}

void CTextEdit::valueToText(char out[256]) const
{
    const std::string& shown = editing ? editText : text;
    std::strncpy(out, shown.c_str(), 255);
    out[255] = '\0';
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        char shown[256];
        valueToText(shown);
        if (editing)
        {
            // While typing the field looks like an input box.
            context->setFillColor(backColor);
            context->setFrameColor(frameColor);
            context->drawRect(size, kDrawFilledAndStroked);
        }
        else
            drawBackground(context);
        drawText(context, shown);
        if (editing)
        {
            // Caret after the caret'th byte of the text as laid out by drawText.
            context->setFont(font);
            const CCoord whole = context->getStringWidth(shown);
            CCoord start = size.left;
            if (horiAlign == kCenterText)
                start = size.left + (size.getWidth() - whole) / 2;
            else if (horiAlign == kRightText)
                start = size.right - whole;
            const CCoord x =
                std::floor(start + context->getStringWidth(editText.substr(0, caret).c_str())) +
                0.5;
            context->setFrameColor(fontColor);
            context->setLineWidth(1);
            context->drawLine(CPoint(x, size.top + 2), CPoint(x, size.bottom - 2));
        }
    }
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (CFrame* frame = getFrame())
        frame->setFocusView(this);
    else
        takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    if (editing) return;
    editing = true;
    editText = text;
    caret = editText.size();
    if (CFrame* frame = getFrame())
    {
        if (IPlatformFrame* platform = frame->getPlatformFrame()) platform->takeFocus();
    }
    invalid();
}

void CTextEdit::looseFocus()
{
    endEditing(true);
}

void CTextEdit::endEditing(bool keep)
{
    if (!editing) return;
    editing = false;
    if (keep) text = editText;
    invalid();
    if (keep) valueChanged();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    if (!editing) return -1;
    switch (keyCode.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
    case VKEY_ESCAPE:
    {
        SharedPointer<CTextEdit> hold(this);
        endEditing(keyCode.virt != VKEY_ESCAPE);
        if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        return 1;
    }
    case VKEY_BACK:
        if (caret > 0) editText.erase(--caret, 1);
        break;
    case VKEY_DELETE:
        if (caret < editText.size()) editText.erase(caret, 1);
        break;
    case VKEY_LEFT:
        if (caret > 0) --caret;
        break;
    case VKEY_RIGHT:
        if (caret < editText.size()) ++caret;
        break;
    case VKEY_HOME:
        caret = 0;
        break;
    case VKEY_END:
        caret = editText.size();
        break;
    default:
        if (keyCode.virt != 0 || keyCode.character < 32 || keyCode.character > 126 ||
            (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND | MODIFIER_ALTERNATE)))
            return -1;
        if (editText.size() < kMaxTextLength)
            editText.insert(caret++, 1, static_cast<char>(keyCode.character));
        break;
    }
    invalid();
    return 1;
}

bool CTextEdit::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CTextEdit") == 0) ||
           CParamDisplay::isTypeOf(className);
}
