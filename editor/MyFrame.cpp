#include "editor/MyFrame.h"

#include "gui/CDrawContext.h"

MyFrame::MyFrame(const CRect& size, void* systemWindow, IEditor* editor)
    : CFrame(size, systemWindow, editor)
{
}

MyFrame::~MyFrame() = default;

void MyFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (context == nullptr || updateRect.isEmpty()) return;
    SharedPointer<CDrawContext> keep(context);
    const CRect savedClip = context->getClipRect();
    CRect clip = updateRect;
    clip.bound(savedClip);
    context->setClipRect(clip);
    CFrame::drawRect(context, updateRect);
    context->setClipRect(savedClip);
}

CMouseEventResult MyFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Hosts give their own window the focus; without this the lever's keys
    // would go to the host after a click into the editor.
    if (IPlatformFrame* platform = getPlatformFrame()) platform->takeFocus();
    return CFrame::platformOnMouseDown(where, buttons);
}
