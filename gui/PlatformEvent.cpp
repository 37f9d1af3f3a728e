/*
 * Forwards a translated PlatformEvent to the frame's callback and delivers popup menu results.
 * forwardPlatformEvent maps each mouse, wheel and key type to one callback method and reports
 * true. Expose, popup-closed and none fall through to false, so the calling frame handles those
 * itself. deliverPopupChoice passes a closed popup's choice to its menu.
 */
#include "gui/PlatformEvent.h"

#include "gui/COptionMenu.h"
#include "gui/IPlatformFrame.h"

bool forwardPlatformEvent(IPlatformFrameCallback* callback, const PlatformEvent& event)
{
    // The callbacks take these by reference and may change them; the event
    // stays as it was.
    CPoint where = event.where;
    VstKeyCode key = event.key;
    switch (event.type)
    {
    case PlatformEvent::kMouseDown:
        callback->platformOnMouseDown(where, event.buttons);
        return true;
    case PlatformEvent::kMouseUp:
        callback->platformOnMouseUp(where, event.buttons);
        return true;
    case PlatformEvent::kMouseMoved:
        callback->platformOnMouseMoved(where, event.buttons);
        return true;
    case PlatformEvent::kMouseExited:
        callback->platformOnMouseExited(where, event.buttons);
        return true;
    case PlatformEvent::kWheel:
        callback->platformOnWheel(where, event.distance, event.buttons);
        return true;
    case PlatformEvent::kKeyDown:
        callback->platformOnKeyDown(key);
        return true;
    case PlatformEvent::kKeyUp:
        callback->platformOnKeyUp(key);
        return true;
    case PlatformEvent::kExpose:
    case PlatformEvent::kPopupClosed:
    case PlatformEvent::kNone:
        break;
    }
    return false;
}

void deliverPopupChoice(COptionMenu* menu, int index)
{
    // The menu must outlive its own listener call.
    SharedPointer<COptionMenu> hold(menu);
    // The platform's reference is dropped before the listener runs. hold keeps the menu alive
    // through popupClosed, and nothing after that call touches the menu or the caller, because the
    // listener may destroy both.
    menu->forget();
    hold->popupClosed(index);
}
