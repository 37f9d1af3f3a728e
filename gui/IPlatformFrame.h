#pragma once

#include "gui/GuiTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDrawContext;
class COptionMenu;

// What a platform window reports to its frame. Every call arrives on the
// window thread, from inside IPlatformFrame::processEvents, except the idle
// timer's.
class IPlatformFrameCallback
{
  public:
    virtual CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) = 0;
    virtual bool platformOnWheel(const CPoint& where, float distance,
                                 const CButtonState& buttons) = 0;
    virtual int32_t platformOnKeyDown(VstKeyCode& keyCode) = 0;
    virtual int32_t platformOnKeyUp(VstKeyCode& keyCode) = 0;
    // Paints one rectangle into the platform's back buffer.
    virtual void platformDrawRect(CDrawContext* context, const CRect& rect) = 0;
    // The window lost content (exposure) that the back buffer cannot supply.
    virtual void platformInvalidRect(const CRect& rect) = 0;
    // The host has sent no idle call for a while (some Windows hosts never
    // do, and none can while a modal loop of ours runs): do the idle work
    // the host would have asked for. From the platform's own timer.
    virtual void platformOnIdleTimer() = 0;

  protected:
    ~IPlatformFrameCallback() = default;
};

// The native window behind a frame. Window thread only.
class IPlatformFrame
{
  public:
    virtual ~IPlatformFrame() = default;

    // Dispatches every pending native event through the callback; never
    // waits.
    virtual void processEvents() = 0;
    // Paints the rectangles through the callback and shows them at once.
    virtual void paint(const std::vector<CRect>& rects) = 0;
    // Gives the operating system's keyboard focus to this window.
    virtual void takeFocus() = 0;
    // Opens the menu's list as a window of its own below anchor (frame
    // coordinates); the choice reaches COptionMenu::popupClosed later, from
    // processEvents. The platform holds a reference on the menu meanwhile.
    virtual bool showPopup(COptionMenu* menu, const CRect& anchor) = 0;
    // The native window id (an X11 Window on Linux, an HWND on Windows).
    virtual uintptr_t getWindowId() const = 0;
};

// Creates the native window as a child of parent; null when that fails (no
// display, bad parent).
std::unique_ptr<IPlatformFrame> createPlatformFrame(IPlatformFrameCallback* callback,
                                                    const CRect& size, void* parent);
