/*
 * Passes its arguments unchanged to the toolkit's text field constructor, adding nothing.
 */
#include "editor/presetbar/CZylTextEdit.h"

CZylTextEdit::CZylTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
                           const char* text, CBitmap* background, int32_t style)
    : CTextEdit(size, listener, tag, text, background, style)
{
}
