/*
 * Adds nothing to CTextEdit: the constructor forwards every argument unchanged to it.
 */
#include "presets/CZylTextEdit.h"

CZylTextEdit::CZylTextEdit(const CRect& viewSize, CControlListener* controlListener,
                           int32_t controlTag, const char* text, CBitmap* backgroundBitmap,
                           int32_t style)
    : CTextEdit(viewSize, controlListener, controlTag, text, backgroundBitmap, style)
{
}
