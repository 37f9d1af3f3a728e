#pragma once

#include "gui/CFrame.h"

// The editor's window frame. A click anywhere in it takes the keyboard
// focus for the window, so keys (the lever's arrows) reach the editor
// after any click; and drawing stays inside the area asked for.
//
// Window thread.
class MyFrame : public CFrame
{
  public:
    MyFrame(const CRect& size, void* systemWindow, IEditor* editor);
    ~MyFrame() override;

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
};
