#pragma once

#include "gui/CTextEdit.h"

// The preset bar's name field: the toolkit's text field, with no change of
// behaviour.
//
// Window thread.
class CZylTextEdit : public CTextEdit
{
  public:
    CZylTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
                 const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);
};
