#pragma once

#include "gui/GuiTypes.h"

class COptionMenu;
class IPlatformFrameCallback;

// One event of a platform window, translated from the system's own (an X
// event, a window message) so that the frames share its forwarding.
struct PlatformEvent
{
    enum Type
    {
        kNone,
        kMouseDown,
        kMouseUp,
        kMouseMoved,
        kMouseExited,
        kWheel,
        kKeyDown,
        kKeyUp,
        kExpose,
        kPopupClosed,
    };
    Type type = kNone;
    CPoint where;
    CButtonState buttons;
    float distance = 0;
    VstKeyCode key;
    CRect rect;
    // The choice of a closed popup menu; -1 for none.
    int index = -1;
};

// Window thread. Hands a mouse, wheel or key event to callback; false for
// the types each platform handles itself (expose, popup closed, none).
bool forwardPlatformEvent(IPlatformFrameCallback* callback, const PlatformEvent& event);

// Window thread. Hands the choice of a closed popup (-1 for none) to its
// menu and drops the reference the platform held while it was open. A
// frame calls it last: the listener may close the window, and the frame
// with it.
void deliverPopupChoice(COptionMenu* menu, int index);
