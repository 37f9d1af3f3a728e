// The Windows window behind a frame: a child window of the host's window
// with a DIB back buffer that GDI+ draws. The window procedure only queues
// what it receives; processEvents hands it to the frame on the host's idle
// calls, as on Linux, so every frame callback still arrives from there. A
// timer stands in for hosts that send no idle calls.

#include "gui/CDrawContext.h"
#include "gui/COptionMenu.h"
#include "gui/IPlatformFrame.h"
#include "gui/PlatformEvent.h"
#include "gui/windows/GdiplusSupport.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <windowsx.h>

namespace
{
constexpr UINT_PTR kIdleTimerId = 1;
// 50 Hz, about as often as hosts send idle calls.
constexpr UINT kIdleTimerMs = 20;
// Host idle calls further apart than this mean the host sends none (or we
// are inside a modal loop of our own, such as a file dialog): the timer then
// runs the editor's idle itself.
constexpr DWORD kHostSilenceMs = 250;

// Window classes are registered under names that hold the module's handle,
// so two builds of the plug-in in one host never share a window procedure.
// They exist while windows of this module do: the last window to go
// unregisters them, so none outlives the module's unloading.
std::mutex classMutex;
int classUsers = 0;

HMODULE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

std::wstring className(const wchar_t* role)
{
    return std::wstring(L"ZylTorvel") + role +
           std::to_wstring(reinterpret_cast<uintptr_t>(thisModule()));
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool acquireWindowClasses()
{
    std::lock_guard<std::mutex> lock(classMutex);
    if (classUsers > 0)
    {
        ++classUsers;
        return true;
    }
    const std::wstring frameName = className(L"Frame");
    const std::wstring popupName = className(L"Popup");
    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof frameClass;
    // The system reports a second click as a double click.
    frameClass.style = CS_DBLCLKS;
    frameClass.lpfnWndProc = windowProc;
    frameClass.hInstance = thisModule();
    frameClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    frameClass.lpszClassName = frameName.c_str();
    WNDCLASSEXW popupClass = frameClass;
    popupClass.style = CS_DROPSHADOW;
    popupClass.lpszClassName = popupName.c_str();
    // A class left registered (by a window that was never destroyed) still
    // serves: its procedure is this module's.
    auto registered = [](const WNDCLASSEXW& windowClass)
    { return RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS; };
    if (!registered(frameClass)) return false;
    if (!registered(popupClass))
    {
        UnregisterClassW(frameName.c_str(), thisModule());
        return false;
    }
    classUsers = 1;
    return true;
}

void releaseWindowClasses()
{
    std::lock_guard<std::mutex> lock(classMutex);
    if (classUsers <= 0 || --classUsers > 0) return;
    UnregisterClassW(className(L"Frame").c_str(), thisModule());
    UnregisterClassW(className(L"Popup").c_str(), thisModule());
}

// A 32-bit top-down DIB that GDI+ draws into directly and GDI copies to the
// screen.
struct BackBuffer
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    Gdiplus::Bitmap* image = nullptr;
    int width = 0;
    int height = 0;

    bool create(int w, int h)
    {
        destroy();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h; // negative: the first row is the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (!bitmap || !dc || !bits)
        {
            destroy();
            return false;
        }
        previous = SelectObject(dc, bitmap);
        image = new Gdiplus::Bitmap(w, h, w * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
        if (!image || image->GetLastStatus() != Gdiplus::Ok)
        {
            destroy();
            return false;
        }
        width = w;
        height = h;
        return true;
    }

    void destroy()
    {
        delete image;
        image = nullptr;
        if (dc && previous) SelectObject(dc, previous);
        previous = nullptr;
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
        if (dc) DeleteDC(dc);
        dc = nullptr;
        width = height = 0;
    }

    void copyTo(HDC target, const RECT& r) const
    {
        const LONG left = std::max<LONG>(0, r.left);
        const LONG top = std::max<LONG>(0, r.top);
        const LONG right = std::min<LONG>(width, r.right);
        const LONG bottom = std::min<LONG>(height, r.bottom);
        if (right > left && bottom > top)
            BitBlt(target, left, top, right - left, bottom - top, dc, left, top, SRCCOPY);
    }
};

RECT pixelRect(const CRect& r)
{
    return RECT{static_cast<LONG>(std::floor(r.left)), static_cast<LONG>(std::floor(r.top)),
                static_cast<LONG>(std::ceil(r.right)), static_cast<LONG>(std::ceil(r.bottom))};
}

int32_t modifierButtons(WPARAM keyState)
{
    int32_t buttons = 0;
    if (keyState & MK_SHIFT) buttons |= kShift;
    if (keyState & MK_CONTROL) buttons |= kControl;
    if (GetKeyState(VK_MENU) < 0) buttons |= kAlt;
    return buttons;
}

int32_t heldButtons(WPARAM keyState)
{
    int32_t buttons = 0;
    if (keyState & MK_LBUTTON) buttons |= kLButton;
    if (keyState & MK_MBUTTON) buttons |= kMButton;
    if (keyState & MK_RBUTTON) buttons |= kRButton;
    return buttons;
}

unsigned char keyModifiers()
{
    unsigned char modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= MODIFIER_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= MODIFIER_CONTROL;
    if (GetKeyState(VK_MENU) < 0) modifiers |= MODIFIER_ALTERNATE;
    return modifiers;
}

// The keys that travel as virtual keys; 0 for those that come as
// characters (through WM_CHAR).
unsigned char virtualKeyOf(WPARAM key, LPARAM flags)
{
    // Bit 24: an extended key; for Return, the keypad's Enter.
    constexpr LPARAM kExtendedKey = 1 << 24;
    switch (key)
    {
    case VK_BACK:
        return VKEY_BACK;
    case VK_TAB:
        return VKEY_TAB;
    case VK_RETURN:
        return (flags & kExtendedKey) ? VKEY_ENTER : VKEY_RETURN;
    case VK_ESCAPE:
        return VKEY_ESCAPE;
    case VK_END:
        return VKEY_END;
    case VK_HOME:
        return VKEY_HOME;
    case VK_LEFT:
        return VKEY_LEFT;
    case VK_UP:
        return VKEY_UP;
    case VK_RIGHT:
        return VKEY_RIGHT;
    case VK_DOWN:
        return VKEY_DOWN;
    case VK_PRIOR:
        return VKEY_PAGEUP;
    case VK_NEXT:
        return VKEY_PAGEDOWN;
    case VK_INSERT:
        return VKEY_INSERT;
    case VK_DELETE:
        return VKEY_DELETE;
    case VK_SPACE:
        return VKEY_SPACE;
    default:
        return 0;
    }
}

// Characters as on Linux: one Latin-1 character (UTF-16 units 32 to 255
// are the same code points), control characters excluded.
bool isKeyCharacter(WPARAM c)
{
    return c >= 32 && c <= 255 && c != 127;
}

// The one place window messages become our events. False when the message
// is none of ours.
bool translateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, PlatformEvent& out)
{
    const CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    {
        const bool doubleClick = message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
                                 message == WM_RBUTTONDBLCLK;
        out.type = PlatformEvent::kMouseDown;
        out.where = where;
        // The state includes the button just pressed and any still held.
        out.buttons =
            heldButtons(wParam) | modifierButtons(wParam) | (doubleClick ? kDoubleClick : 0);
        return true;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    {
        const int32_t released = message == WM_LBUTTONUP   ? kLButton
                                 : message == WM_MBUTTONUP ? kMButton
                                                           : kRButton;
        out.type = PlatformEvent::kMouseUp;
        out.where = where;
        // As on Linux: the released button and the modifiers.
        out.buttons = released | modifierButtons(wParam);
        return true;
    }
    case WM_MOUSEMOVE:
        out.type = PlatformEvent::kMouseMoved;
        out.where = where;
        out.buttons = heldButtons(wParam) | modifierButtons(wParam);
        return true;
    case WM_MOUSEWHEEL:
    {
        // Wheel positions are screen coordinates.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &p);
        out.type = PlatformEvent::kWheel;
        out.where = CPoint(p.x, p.y);
        // One notch, WHEEL_DELTA, is one step (one press of X's wheel
        // buttons); finer wheels give fractions.
        out.distance = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        const WPARAM keyState = GET_KEYSTATE_WPARAM(wParam);
        out.buttons = heldButtons(keyState) | modifierButtons(keyState);
        return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    {
        out.type = message == WM_KEYDOWN ? PlatformEvent::kKeyDown : PlatformEvent::kKeyUp;
        out.key.modifier = keyModifiers();
        out.key.virt = virtualKeyOf(wParam, lParam);
        if (out.key.virt == VKEY_SPACE)
        {
            out.key.character = ' ';
            return true;
        }
        if (out.key.virt) return true;
        if (message == WM_KEYDOWN) return false; // its WM_CHAR follows
        // A release has no WM_CHAR: take the key's own character.
        WPARAM c = MapVirtualKeyW(static_cast<UINT>(wParam), MAPVK_VK_TO_CHAR) & 0x7fff;
        if (c >= 'A' && c <= 'Z' && !(out.key.modifier & MODIFIER_SHIFT)) c += 'a' - 'A';
        if (!isKeyCharacter(c)) return false;
        out.key.character = static_cast<int32_t>(c);
        return true;
    }
    case WM_CHAR:
        // Space came with its key-down already.
        if (!isKeyCharacter(wParam) || wParam == ' ') return false;
        out.type = PlatformEvent::kKeyDown;
        out.key.character = static_cast<int32_t>(wParam);
        out.key.modifier = keyModifiers();
        return true;
    default:
        return false;
    }
}

class Win32Frame : public IPlatformFrame
{
  public:
    explicit Win32Frame(IPlatformFrameCallback* frameCallback) : callback_(frameCallback) {}
    ~Win32Frame() override;
    Win32Frame(const Win32Frame&) = delete;
    Win32Frame& operator=(const Win32Frame&) = delete;

    bool create(const CRect& size, void* parent);
    void processEvents() override;
    void paint(const std::vector<CRect>& rects) override;
    void takeFocus() override;
    bool showPopup(COptionMenu* menu, const CRect& anchor) override;
    uintptr_t getWindowId() const override { return reinterpret_cast<uintptr_t>(window_); }

    LRESULT frameMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT popupMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND popupWindow() const { return popup_; }

  private:
    void queue(const PlatformEvent& event);
    void dispatch(const PlatformEvent& event);
    void onIdleTimer();
    void paintPopup(HDC dc);
    void repaintPopup();
    void finishPopup(int index);
    void closePopup(int index);
    void destroyPopup();

    IPlatformFrameCallback* callback_;
    HWND window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    BackBuffer back_;
    bool backValid_ = false;
    bool windowGone_ = false;
    bool usesGdiplus_ = false;
    bool usesClasses_ = false;
    bool trackingLeave_ = false;
    std::deque<PlatformEvent> events_;
    DWORD lastHostIdle_ = 0;
    int timerIdleDepth_ = 0;
    // Cleared by the destructor. A caller that keeps a copy learns after a
    // dispatch whether it destroyed this object, and then touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    HWND popup_ = nullptr;
    BackBuffer popupBack_;
    COptionMenu* popupMenu_ = nullptr;
    int popupHover_ = -1;
    bool popupFinishing_ = false;
};

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* frame = reinterpret_cast<Win32Frame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!frame) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (hwnd == frame->popupWindow()) return frame->popupMessage(message, wParam, lParam);
    if (hwnd == reinterpret_cast<HWND>(frame->getWindowId()))
        return frame->frameMessage(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

Win32Frame::~Win32Frame()
{
    *alive_ = false;
    if (popupMenu_)
    {
        destroyPopup();
        popupMenu_->forget();
        popupMenu_ = nullptr;
    }
    if (window_ && !windowGone_)
    {
        KillTimer(window_, kIdleTimerId);
        if (GetCapture() == window_) ReleaseCapture();
        // Late messages (WM_DESTROY) must not reach this object.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    back_.destroy();
    popupBack_.destroy();
    if (usesClasses_) releaseWindowClasses();
    if (usesGdiplus_) releaseGdiplus();
}

bool Win32Frame::create(const CRect& size, void* parent)
{
    HWND parentWindow = static_cast<HWND>(parent);
    if (!parentWindow || !IsWindow(parentWindow)) return false;
    width_ = std::max(1, static_cast<int>(size.getWidth()));
    height_ = std::max(1, static_cast<int>(size.getHeight()));
    usesGdiplus_ = true;
    if (!acquireGdiplus()) return false;
    usesClasses_ = acquireWindowClasses();
    if (!usesClasses_) return false;
    const std::wstring name = className(L"Frame");
    window_ = CreateWindowExW(0, name.c_str(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                              width_, height_, parentWindow, nullptr, thisModule(), this);
    if (!window_ || !back_.create(width_, height_)) return false;
    lastHostIdle_ = GetTickCount();
    SetTimer(window_, kIdleTimerId, kIdleTimerMs, nullptr);
    return true;
}

void Win32Frame::queue(const PlatformEvent& event)
{
    // Only the latest position of a burst of moves matters.
    if (event.type == PlatformEvent::kMouseMoved && !events_.empty() &&
        events_.back().type == PlatformEvent::kMouseMoved)
        events_.back() = event;
    else
        events_.push_back(event);
}

void Win32Frame::processEvents()
{
    if (timerIdleDepth_ == 0) lastHostIdle_ = GetTickCount();
    const std::shared_ptr<bool> stillAlive = alive_;
    // One at a time from the front: a dispatch may run a modal loop whose
    // timer idles the frame again, draining the same queue.
    while (!events_.empty())
    {
        const PlatformEvent event = events_.front();
        events_.pop_front();
        dispatch(event);
        if (!*stillAlive) return;
    }
}

void Win32Frame::dispatch(const PlatformEvent& event)
{
    if (forwardPlatformEvent(callback_, event)) return;
    switch (event.type)
    {
    case PlatformEvent::kExpose:
        callback_->platformInvalidRect(event.rect);
        break;
    case PlatformEvent::kPopupClosed:
        closePopup(event.index);
        break;
    default:
        break;
    }
}

LRESULT Win32Frame::frameMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        if (backValid_)
            back_.copyTo(dc, ps.rcPaint);
        else
        {
            PlatformEvent expose;
            expose.type = PlatformEvent::kExpose;
            expose.rect =
                CRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
            queue(expose);
        }
        EndPaint(window_, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the back buffer covers everything: no flash
    case WM_PRINTCLIENT:
        // Hosts that photograph their windows (thumbnails) get the last
        // picture.
        if (backValid_) back_.copyTo(reinterpret_cast<HDC>(wParam), RECT{0, 0, width_, height_});
        return 0;
    case WM_GETDLGCODE:
        // Hosts that run their windows as dialogs would take arrows, Tab
        // and Return for their own navigation.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_TIMER:
        if (wParam == kIdleTimerId)
        {
            onIdleTimer();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // The host destroyed its window, and ours with it, before closing
        // the editor: nothing may draw into a window handle that is gone
        // (a null one would mean the whole screen).
        windowGone_ = true;
        break;
    case WM_KILLFOCUS:
        // Another window, maybe of another program, took the keyboard.
        if (popup_) finishPopup(-1);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        // Drags beyond the window keep reporting to it.
        SetCapture(window_);
        break;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        if (!heldButtons(wParam) && GetCapture() == window_) ReleaseCapture();
        break;
    case WM_MOUSEMOVE:
        if (!trackingLeave_)
        {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
            trackingLeave_ = TrackMouseEvent(&track) != 0;
        }
        break;
    case WM_MOUSELEAVE:
    {
        trackingLeave_ = false;
        // While a drag holds the mouse, leaving is not exiting.
        if (GetCapture() == window_) return 0;
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(window_, &p);
        PlatformEvent exited;
        exited.type = PlatformEvent::kMouseExited;
        exited.where = CPoint(p.x, p.y);
        exited.buttons = modifierButtons(0);
        queue(exited);
        return 0;
    }
    case WM_KEYDOWN:
        if (popup_ && wParam == VK_ESCAPE)
        {
            finishPopup(-1);
            return 0;
        }
        break;
    default:
        break;
    }
    if (popup_ && (message == WM_MOUSEWHEEL || message == WM_KEYDOWN || message == WM_CHAR))
        return 0; // the open list has the input
    PlatformEvent event;
    if (translateMessage(window_, message, wParam, lParam, event))
    {
        queue(event);
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Frame::onIdleTimer()
{
    // GetTickCount wraps after 49 days; the unsigned difference does not
    // mind.
    if (timerIdleDepth_ > 0 || GetTickCount() - lastHostIdle_ < kHostSilenceMs) return;
    const std::shared_ptr<bool> stillAlive = alive_;
    ++timerIdleDepth_;
    callback_->platformOnIdleTimer();
    if (!*stillAlive) return;
    --timerIdleDepth_;
}

void Win32Frame::paint(const std::vector<CRect>& rects)
{
    if (!back_.image || rects.empty() || windowGone_) return;
    GdiFlush();
    {
        Gdiplus::Graphics graphics(back_.image);
        CDrawContext context(&graphics);
        for (const CRect& rect : rects)
            callback_->platformDrawRect(&context, rect);
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    if (HDC dc = GetDC(window_))
    {
        for (const CRect& rect : rects)
            back_.copyTo(dc, pixelRect(rect));
        ReleaseDC(window_, dc);
    }
    backValid_ = true;
}

void Win32Frame::takeFocus()
{
    if (!windowGone_ && IsWindowVisible(window_)) SetFocus(window_);
}

bool Win32Frame::showPopup(COptionMenu* menu, const CRect& anchor)
{
    if (popup_ || popupMenu_ || !menu || windowGone_) return false;
    const CPoint extent = menu->popupSize();
    const int popupWidth = std::max(1, static_cast<int>(extent.x));
    const int popupHeight = std::max(1, static_cast<int>(extent.y));
    POINT below{static_cast<LONG>(anchor.left), static_cast<LONG>(anchor.bottom)};
    POINT above{static_cast<LONG>(anchor.left), static_cast<LONG>(anchor.top)};
    ClientToScreen(window_, &below);
    ClientToScreen(window_, &above);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(below, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Below the menu when the list fits there, else above it, as on Linux.
    const LONG left = std::max(work.left, std::min(below.x, work.right - popupWidth));
    const LONG top =
        below.y + popupHeight <= work.bottom ? below.y : std::max(work.top, above.y - popupHeight);
    if (!popupBack_.create(popupWidth, popupHeight)) return false;
    const std::wstring name = className(L"Popup");
    popup_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, name.c_str(), L"",
                             WS_POPUP, left, top, popupWidth, popupHeight,
                             GetAncestor(window_, GA_ROOT), nullptr, thisModule(), this);
    if (!popup_)
    {
        popupBack_.destroy();
        return false;
    }
    menu->remember();
    popupMenu_ = menu;
    popupHover_ = -1;
    popupFinishing_ = false;
    ShowWindow(popup_, SW_SHOWNOACTIVATE);
    UpdateWindow(popup_);
    // With the mouse captured a click anywhere else dismisses the list.
    SetCapture(popup_);
    return true;
}

LRESULT Win32Frame::popupMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const bool inside =
        where.x >= 0 && where.y >= 0 && where.x < popupBack_.width && where.y < popupBack_.height;
    switch (message)
    {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(popup_, &ps);
        paintPopup(dc);
        EndPaint(popup_, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (popupMenu_ && !popupFinishing_)
        {
            const int hover = popupMenu_->popupIndexAt(where);
            if (hover != popupHover_)
            {
                popupHover_ = hover;
                repaintPopup();
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (popupMenu_) finishPopup(inside ? popupMenu_->popupIndexAt(where) : -1);
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        // Press on the menu, drag, release on an entry: choose it. The
        // release of the opening click itself lands outside the list.
        if (popupMenu_ && inside)
        {
            const int index = popupMenu_->popupIndexAt(where);
            if (index >= 0) finishPopup(index);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Something else took the mouse (another program, a system menu).
        if (reinterpret_cast<HWND>(lParam) != popup_) finishPopup(-1);
        return 0;
    default:
        return DefWindowProcW(popup_, message, wParam, lParam);
    }
}

void Win32Frame::paintPopup(HDC dc)
{
    if (!popupBack_.image || !popupMenu_) return;
    GdiFlush();
    {
        Gdiplus::Graphics graphics(popupBack_.image);
        CDrawContext context(&graphics);
        popupMenu_->drawPopup(&context, popupHover_);
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    popupBack_.copyTo(dc, RECT{0, 0, popupBack_.width, popupBack_.height});
}

void Win32Frame::repaintPopup()
{
    if (HDC dc = GetDC(popup_))
    {
        paintPopup(dc);
        ReleaseDC(popup_, dc);
    }
}

void Win32Frame::finishPopup(int index)
{
    if (!popup_ || popupFinishing_) return;
    // The choice reaches the menu from processEvents, like any input; the
    // list disappears now.
    popupFinishing_ = true;
    if (GetCapture() == popup_) ReleaseCapture();
    ShowWindow(popup_, SW_HIDE);
    PlatformEvent closed;
    closed.type = PlatformEvent::kPopupClosed;
    closed.index = index;
    queue(closed);
}

void Win32Frame::destroyPopup()
{
    HWND old = popup_;
    popup_ = nullptr;
    if (old)
    {
        SetWindowLongPtrW(old, GWLP_USERDATA, 0);
        DestroyWindow(old);
    }
    popupBack_.destroy();
    popupFinishing_ = false;
}

void Win32Frame::closePopup(int index)
{
    if (!popupMenu_) return;
    destroyPopup();
    COptionMenu* menu = popupMenu_;
    popupMenu_ = nullptr;
    deliverPopupChoice(menu, index);
}
} // namespace

std::unique_ptr<IPlatformFrame> createPlatformFrame(IPlatformFrameCallback* callback,
                                                    const CRect& size, void* parent)
{
    auto frame = std::make_unique<Win32Frame>(callback);
    if (!frame->create(size, parent)) return nullptr;
    return frame;
}
