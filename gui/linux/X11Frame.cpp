// The Linux window behind a frame: an Xlib child window of the host's
// window with a pixmap back buffer, painted from an image that cairo draws.
// Every X call stays on the thread that drives the editor's idle; each
// window has its own display connection, opened with it and closed with it.

#include "gui/CDrawContext.h"
#include "gui/COptionMenu.h"
#include "gui/IPlatformFrame.h"
#include "gui/PlatformEvent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cairo/cairo-xlib.h>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
// A second press of the same button this soon and this close is a double
// click (the common desktop defaults).
constexpr Time kDoubleClickMs = 400;
// How far, in x and in y, a second press may lie from the first and still count as a double click.
constexpr int kDoubleClickSlopPx = 4;

// StructureNotify and FocusChange are selected as well, but translateEvent turns them into kNone.
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                               FocusChangeMask | StructureNotifyMask;
// The popup needs only painting, pointer and key presses: no leave, key release, focus or
// structure events.
constexpr long kPopupEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;

// X reports protocol errors (a parent window the host destroyed early, a
// focus request on an unmapped window) through one process-wide handler
// whose default ends the process. Errors on our own connections are ignored;
// all others go to whatever handler the host had installed.
std::mutex errorMutex;
// Connections opened by frames; errors on these are ignored.
std::vector<Display*> ourDisplays;
// The handler in place before ours, which receives every other error.
XErrorHandler hostHandler = nullptr;
bool handlerInstalled = false;

// The lock is released before forwarding, so the host's handler runs without it held. An error on
// a foreign connection is dropped when there was no earlier handler.
int onXError(Display* display, XErrorEvent* error)
{
    XErrorHandler forward = nullptr;
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (std::find(ourDisplays.begin(), ourDisplays.end(), display) != ourDisplays.end())
            return 0;
        forward = hostHandler;
    }
    return forward ? forward(display, error) : 0;
}

void registerDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    ourDisplays.push_back(display);
    if (!handlerInstalled)
    {
        // Installed only once, by the first frame. XSetErrorHandler returns the previous handler,
        // which is kept for forwarding. Our handler stays installed after displays are
        // unregistered.
        hostHandler = XSetErrorHandler(onXError);
        handlerInstalled = true;
    }
}

void unregisterDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(errorMutex);
    ourDisplays.erase(std::remove(ourDisplays.begin(), ourDisplays.end(), display),
                      ourDisplays.end());
}

// The last single press, used to recognise a double click.
struct ClickHistory
{
    Time time = 0;
    unsigned button = 0;
    int x = 0;
    int y = 0;
};

// Maps X's button and modifier state bits to the toolkit's flags, taking Mod1 as Alt.
int32_t buttonsFromState(unsigned state)
{
    int32_t buttons = 0;
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    if (state & ShiftMask) buttons |= kShift;
    if (state & ControlMask) buttons |= kControl;
    if (state & Mod1Mask) buttons |= kAlt;
    return buttons;
}

int32_t buttonFlag(unsigned button)
{
    switch (button)
    {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        // Buttons 4 and up (wheel and extra buttons) carry no flag.
        return 0;
    }
}

VstKeyCode keyFromX(XKeyEvent& event)
{
    VstKeyCode key;
    char text[8] = {};
    KeySym sym = NoSymbol;
    // XLookupString applies the keyboard map and Shift, giving the keysym and any text the key
    // produces.
    const int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
    if (event.state & ShiftMask) key.modifier |= MODIFIER_SHIFT;
    if (event.state & ControlMask) key.modifier |= MODIFIER_CONTROL;
    if (event.state & Mod1Mask) key.modifier |= MODIFIER_ALTERNATE;
    switch (sym)
    {
    case XK_BackSpace:
        key.virt = VKEY_BACK;
        break;
    case XK_Tab:
        key.virt = VKEY_TAB;
        break;
    case XK_Return:
        key.virt = VKEY_RETURN;
        break;
    case XK_KP_Enter:
        key.virt = VKEY_ENTER;
        break;
    case XK_Escape:
        key.virt = VKEY_ESCAPE;
        break;
    case XK_End:
        key.virt = VKEY_END;
        break;
    case XK_Home:
        key.virt = VKEY_HOME;
        break;
    case XK_Left:
        key.virt = VKEY_LEFT;
        break;
    case XK_Up:
        key.virt = VKEY_UP;
        break;
    case XK_Right:
        key.virt = VKEY_RIGHT;
        break;
    case XK_Down:
        key.virt = VKEY_DOWN;
        break;
    case XK_Page_Up:
        key.virt = VKEY_PAGEUP;
        break;
    case XK_Page_Down:
        key.virt = VKEY_PAGEDOWN;
        break;
    case XK_Insert:
        key.virt = VKEY_INSERT;
        break;
    case XK_Delete:
        key.virt = VKEY_DELETE;
        break;
    case XK_space:
        key.virt = VKEY_SPACE;
        key.character = ' ';
        break;
    default:
        // Other keys yield a character only when they produce exactly one printable byte. Control
        // characters and multi-byte text leave character as constructed.
        if (length == 1 && static_cast<unsigned char>(text[0]) >= 32)
            key.character = static_cast<unsigned char>(text[0]);
        break;
    }
    return key;
}

// The one place X events become ours.
PlatformEvent translateEvent(XEvent& event, ClickHistory& clicks)
{
    PlatformEvent out;
    switch (event.type)
    {
    case ButtonPress:
    {
        const XButtonEvent& b = event.xbutton;
        out.where = CPoint(b.x, b.y);
        // Buttons 4 and 5 are the wheel: 4 gives +1 and 5 gives -1, with no double-click tracking.
        if (b.button >= Button4 && b.button <= Button5)
        {
            out.type = PlatformEvent::kWheel;
            out.distance = b.button == Button4 ? 1.0f : -1.0f;
            out.buttons = buttonsFromState(b.state);
            break;
        }
        const int32_t flag = buttonFlag(b.button);
        // Buttons 6 and up leave the event as kNone.
        if (!flag) break;
        // The state holds what was down before this press: other buttons
        // still held stay in, as they were.
        int32_t buttons = buttonsFromState(b.state) | flag;
        // Example: a left press at t=1000 on (10,10) followed by one at t=1300 on (12,11) is a
        // double click. A press of another button, more than 400 ms later or 5 pixels away, starts
        // a new history instead.
        if (b.button == clicks.button && b.time - clicks.time <= kDoubleClickMs &&
            std::abs(b.x - clicks.x) <= kDoubleClickSlopPx &&
            std::abs(b.y - clicks.y) <= kDoubleClickSlopPx)
        {
            buttons |= kDoubleClick;
            clicks.button = 0; // a third press starts afresh
        }
        else
            clicks = ClickHistory{b.time, b.button, b.x, b.y};
        out.type = PlatformEvent::kMouseDown;
        out.buttons = buttons;
        break;
    }
    case ButtonRelease:
    {
        const XButtonEvent& b = event.xbutton;
        const int32_t flag = buttonFlag(b.button);
        if (!flag) break;
        out.type = PlatformEvent::kMouseUp;
        out.where = CPoint(b.x, b.y);
        // The state still holds the released button and any others held, so all button bits are
        // cleared and only the released one is put back. Releasing left while right is held
        // reports left plus modifiers.
        out.buttons = (buttonsFromState(b.state) & ~(kLButton | kMButton | kRButton)) | flag;
        break;
    }
    case MotionNotify:
        out.type = PlatformEvent::kMouseMoved;
        out.where = CPoint(event.xmotion.x, event.xmotion.y);
        out.buttons = buttonsFromState(event.xmotion.state);
        break;
    case LeaveNotify:
        // Crossings caused by grabs, such as the popup's pointer grab, are not real exits.
        if (event.xcrossing.mode != NotifyNormal) break;
        out.type = PlatformEvent::kMouseExited;
        out.where = CPoint(event.xcrossing.x, event.xcrossing.y);
        out.buttons = buttonsFromState(event.xcrossing.state);
        break;
    case KeyPress:
    case KeyRelease:
        out.type = event.type == KeyPress ? PlatformEvent::kKeyDown : PlatformEvent::kKeyUp;
        out.key = keyFromX(event.xkey);
        break;
    case Expose:
        out.type = PlatformEvent::kExpose;
        out.rect = CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                         event.xexpose.y + event.xexpose.height);
        break;
    default:
        break;
    }
    return out;
}

// Everything one frame holds of X and cairo; zero and null mean not created.
struct X11State
{
    Display* display = nullptr;
    Window parent = 0;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0;
    int height = 0;
    Pixmap backPixmap = 0;
    cairo_surface_t* backSurface = nullptr;
    // Everything is drawn into client-side images and put to the server
    // with XPutImage: cairo keeps what it renders on X surfaces (glyphs) in
    // caches that outlive the display connection, which would leak a little
    // on every close. cairo's own X surfaces are only a fallback for visuals
    // other than 24-bit true colour.
    cairo_surface_t* backImage = nullptr;
    GC gc = nullptr;
    // Set by the first paint. Until then, exposures ask the frame to draw instead of copying an
    // undrawn pixmap.
    bool backValid = false;
    ClickHistory clicks;

    Window popup = 0;
    cairo_surface_t* popupSurface = nullptr;
    cairo_surface_t* popupImage = nullptr;
    Visual* popupVisual = nullptr;
    int popupDepth = 0;
    COptionMenu* popupMenu = nullptr;
    // The entry under the pointer, or -1 for none.
    int popupHover = -1;
    int popupWidth = 0;
    int popupHeight = 0;
};

class X11Frame : public IPlatformFrame
{
  public:
    X11Frame(IPlatformFrameCallback* frameCallback) : callback_(frameCallback) {}
    ~X11Frame() override;
    X11Frame(const X11Frame&) = delete;
    X11Frame& operator=(const X11Frame&) = delete;

    bool create(const CRect& size, void* parent);
    void processEvents() override;
    void paint(const std::vector<CRect>& rects) override;
    void takeFocus() override;
    bool showPopup(COptionMenu* menu, const CRect& anchor) override;
    uintptr_t getWindowId() const override { return x_.window; }

  private:
    // Hands one event to the frame (or, for an expose the frame does not
    // take, repaints from the back buffer). Whether the frame was destroyed
    // meanwhile shows in the flag processEvents watches, not in a result.
    void dispatch(const PlatformEvent& event);
    void copyToWindow(const CRect& rect);
    void paintPopup();
    void handlePopupEvent(XEvent& event);
    void closePopup(int index);

    IPlatformFrameCallback* callback_;
    X11State x_;
    // Set while processEvents runs, so a dispatch that destroys the frame
    // stops the loop instead of touching freed state.
    bool* destroyedFlag_ = nullptr;
};

X11Frame::~X11Frame()
{
    // Set before anything is freed.
    if (destroyedFlag_) *destroyedFlag_ = true;
    // A failed XOpenDisplay leaves nothing else to free.
    if (!x_.display) return;
    if (x_.popup)
    {
        XUngrabPointer(x_.display, CurrentTime);
        if (x_.popupSurface) cairo_surface_destroy(x_.popupSurface);
        cairo_surface_destroy(x_.popupImage);
        XDestroyWindow(x_.display, x_.popup);
        // An open popup is dropped without reporting a choice, and the reference taken in
        // showPopup is given back.
        x_.popupMenu->forget();
    }
    if (x_.backSurface) cairo_surface_destroy(x_.backSurface);
    if (x_.backImage) cairo_surface_destroy(x_.backImage);
    if (x_.backPixmap) XFreePixmap(x_.display, x_.backPixmap);
    if (x_.gc) XFreeGC(x_.display, x_.gc);
    if (x_.window) XDestroyWindow(x_.display, x_.window);
    // Syncing before unregistering means errors from these requests still arrive while the
    // connection is known, so they are ignored.
    XSync(x_.display, False);
    unregisterDisplay(x_.display);
    XCloseDisplay(x_.display);
}

bool X11Frame::create(const CRect& size, void* parent)
{
    // Each frame opens its own connection. Whatever create makes before returning false is left
    // for the destructor to free.
    x_.display = XOpenDisplay(nullptr);
    if (!x_.display) return false;
    registerDisplay(x_.display);
    // The host's window id arrives as the parent pointer.
    x_.parent = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
    x_.width = std::max(1, static_cast<int>(size.getWidth()));
    x_.height = std::max(1, static_cast<int>(size.getHeight()));

    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(x_.display, x_.parent, &parentAttributes)) return false;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // no flash of a background colour
    attributes.event_mask = kWindowEvents;
    // Depth and visual are copied from the parent.
    x_.window = XCreateWindow(x_.display, x_.parent, 0, 0, static_cast<unsigned>(x_.width),
                              static_cast<unsigned>(x_.height), 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XWindowAttributes own;
    if (!x_.window || !XGetWindowAttributes(x_.display, x_.window, &own)) return false;
    // The window is exactly the editor's rectangle and cannot be resized:
    // hosts that size their container from the child's hints (rather than
    // from effEditGetRect) then arrive at the same size.
    if (XSizeHints* hints = XAllocSizeHints())
    {
        hints->flags = PMinSize | PMaxSize | PBaseSize | PSize;
        hints->min_width = hints->max_width = hints->base_width = hints->width = x_.width;
        hints->min_height = hints->max_height = hints->base_height = hints->height = x_.height;
        XSetWMNormalHints(x_.display, x_.window, hints);
        XFree(hints);
    }
    x_.visual = own.visual;
    x_.depth = own.depth;
    x_.backPixmap =
        XCreatePixmap(x_.display, x_.window, static_cast<unsigned>(x_.width),
                      static_cast<unsigned>(x_.height), static_cast<unsigned>(x_.depth));
    // RGB24 has no alpha, so the window is opaque; putImage can hand this layout to X directly.
    x_.backImage = cairo_image_surface_create(CAIRO_FORMAT_RGB24, x_.width, x_.height);
    x_.gc = XCreateGC(x_.display, x_.window, 0, nullptr);
    XMapWindow(x_.display, x_.window);
    XFlush(x_.display);
    // Fails when the image could not be made; the X objects made earlier stay for the destructor.
    return cairo_surface_status(x_.backImage) == CAIRO_STATUS_SUCCESS;
}

void X11Frame::processEvents()
{
    bool destroyed = false;
    // Nested calls keep the outer loop's flag and restore it on leaving.
    bool* outer = destroyedFlag_;
    destroyedFlag_ = &destroyed;
    Display* display = x_.display;
    // Events for windows other than the frame and its popup are taken from the queue and dropped.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (x_.popup && event.xany.window == x_.popup)
        {
            handlePopupEvent(event);
        }
        else if (event.xany.window == x_.window)
        {
            if (event.type == MotionNotify)
            {
                // Only the latest position of a burst matters.
                while (XCheckTypedWindowEvent(display, x_.window, MotionNotify, &event))
                {
                }
            }
            dispatch(translateEvent(event, x_.clicks));
        }
        // Once the frame is destroyed no member may be touched. The outer flag, if any, is set
        // from the saved local, and the loop leaves without restoring destroyedFlag_.
        if (destroyed)
        {
            if (outer) *outer = true;
            return;
        }
    }
    destroyedFlag_ = outer;
}

void X11Frame::dispatch(const PlatformEvent& event)
{
    if (forwardPlatformEvent(callback_, event)) return;
    // An exposed area is repaired from the back buffer once it holds a drawing. Before the first
    // paint, the frame is asked to draw that area, which then arrives through paint.
    if (event.type == PlatformEvent::kExpose)
    {
        if (x_.backValid)
            copyToWindow(event.rect);
        else
            callback_->platformInvalidRect(event.rect);
    }
}

void X11Frame::copyToWindow(const CRect& rect)
{
    // Rounds outward and clamps to the window: edges 10.5 and 20.2 copy columns 10 to 20, a width
    // of 11.
    const int left = std::max(0, static_cast<int>(std::floor(rect.left)));
    const int top = std::max(0, static_cast<int>(std::floor(rect.top)));
    const int right = std::min(x_.width, static_cast<int>(std::ceil(rect.right)));
    const int bottom = std::min(x_.height, static_cast<int>(std::ceil(rect.bottom)));
    if (right <= left || bottom <= top) return;
    XCopyArea(x_.display, x_.backPixmap, x_.window, x_.gc, left, top,
              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), left, top);
}

namespace
{
void copySurface(cairo_surface_t* from, cairo_surface_t* to, const std::vector<CRect>& rects)
{
    // The clip is the union of all rects, and SOURCE copies pixels instead of blending them.
    cairo_t* cr = cairo_create(to);
    for (const CRect& r : rects)
        cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
}
} // namespace

// Copies an RGB24 image straight into a drawable with XPutImage when the
// visual stores pixels the same way (32-bit x8r8g8b8, the usual true-colour
// visual); false when it does not.
bool putImage(Display* display, Visual* visual, int depth, Drawable target, GC gc,
              cairo_surface_t* image, const std::vector<CRect>& rects)
{
    // Only a depth-24 visual whose red, green and blue masks match the bytes cairo's RGB24 uses
    // qualifies.
    if (depth != 24 || visual->red_mask != 0xff0000 || visual->green_mask != 0x00ff00 ||
        visual->blue_mask != 0x0000ff)
        return false;
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // The XImage borrows cairo's pixels and row stride without copying; 32 is the scanline pad.
    XImage* xImage = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                  reinterpret_cast<char*>(cairo_image_surface_get_data(image)),
                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                  cairo_image_surface_get_stride(image));
    if (!xImage) return false;
    // X picks its own bits per pixel for depth 24. If that is not 32 the layouts differ, so
    // nothing is sent and the caller falls back.
    const bool matches = xImage->bits_per_pixel == 32;
    for (const CRect& r : rects)
    {
        if (!matches) break;
        const int left = std::max(0, static_cast<int>(std::floor(r.left)));
        const int top = std::max(0, static_cast<int>(std::floor(r.top)));
        const int right = std::min(width, static_cast<int>(std::ceil(r.right)));
        const int bottom = std::min(height, static_cast<int>(std::ceil(r.bottom)));
        if (right > left && bottom > top)
            XPutImage(display, target, gc, xImage, left, top, left, top,
                      static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    }
    xImage->data = nullptr; // the pixels belong to cairo
    XDestroyImage(xImage);
    return matches;
}

void X11Frame::paint(const std::vector<CRect>& rects)
{
    // Every rect is drawn into the one client-side image. The context is scoped so its reference
    // goes before cairo_destroy.
    cairo_t* cr = cairo_create(x_.backImage);
    {
        CDrawContext context(cr);
        for (const CRect& rect : rects)
            callback_->platformDrawRect(&context, rect);
    }
    cairo_destroy(cr);
    cairo_surface_flush(x_.backImage);
    // The image reaches the pixmap through XPutImage when the visual allows, otherwise through a
    // cairo X surface made the first time it is needed. Then only the painted rects are copied to
    // the window.
    if (!putImage(x_.display, x_.visual, x_.depth, x_.backPixmap, x_.gc, x_.backImage, rects))
    {
        if (!x_.backSurface)
            x_.backSurface = cairo_xlib_surface_create(x_.display, x_.backPixmap, x_.visual,
                                                       x_.width, x_.height);
        copySurface(x_.backImage, x_.backSurface, rects);
    }
    for (const CRect& rect : rects)
        copyToWindow(rect);
    x_.backValid = true;
    XFlush(x_.display);
}

void X11Frame::takeFocus()
{
    XWindowAttributes attributes;
    // Focus is requested only while the window is viewable, since X rejects focus on a window that
    // is not.
    if (XGetWindowAttributes(x_.display, x_.window, &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(x_.display, x_.window, RevertToParent, CurrentTime);
}

bool X11Frame::showPopup(COptionMenu* menu, const CRect& anchor)
{
    // Only one popup at a time; a second request fails.
    if (x_.popup || !menu) return false;
    const CPoint extent = menu->popupSize();
    x_.popupWidth = std::max(1, static_cast<int>(extent.x));
    x_.popupHeight = std::max(1, static_cast<int>(extent.y));
    const int screen = DefaultScreen(x_.display);
    const Window root = RootWindow(x_.display, screen);
    int rootX = 0;
    int rootBelow = 0;
    int rootAbove = 0;
    Window unused;
    // Two translations give the root positions of the anchor's bottom-left and top-left corners.
    XTranslateCoordinates(x_.display, x_.window, root, static_cast<int>(anchor.left),
                          static_cast<int>(anchor.bottom), &rootX, &rootBelow, &unused);
    XTranslateCoordinates(x_.display, x_.window, root, static_cast<int>(anchor.left),
                          static_cast<int>(anchor.top), &rootX, &rootAbove, &unused);
    const int screenWidth = DisplayWidth(x_.display, screen);
    const int screenHeight = DisplayHeight(x_.display, screen);
    // The popup is kept on screen horizontally and opens below the anchor if it fits, otherwise
    // above. Example: screen height 1080, popup 200, anchor bottom at 950. 1150 exceeds 1080, so
    // top is the anchor's top minus 200, but never below 0.
    int left = std::max(0, std::min(rootX, screenWidth - x_.popupWidth));
    int top = rootBelow + x_.popupHeight <= screenHeight ? rootBelow
                                                         : std::max(0, rootAbove - x_.popupHeight);

    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from decorating or placing the list.
    attributes.override_redirect = True;
    attributes.event_mask = kPopupEvents;
    x_.popup = XCreateWindow(x_.display, root, left, top, static_cast<unsigned>(x_.popupWidth),
                             static_cast<unsigned>(x_.popupHeight), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    if (!x_.popup) return false;
    x_.popupImage = cairo_image_surface_create(CAIRO_FORMAT_RGB24, x_.popupWidth, x_.popupHeight);
    // The popup is a child of the root created with CopyFromParent, so the screen's default visual
    // and depth are its own.
    x_.popupVisual = DefaultVisual(x_.display, screen);
    x_.popupDepth = DefaultDepth(x_.display, screen);

    XMapRaised(x_.display, x_.popup);
    // XSync makes the window viewable before the grab, which fails on a window that is not
    // viewable.
    XSync(x_.display, False);
    // The grab lets a click anywhere else dismiss the list.
    XGrabPointer(x_.display, x_.popup, False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    // Held until closePopup or the destructor gives it back.
    menu->remember();
    x_.popupMenu = menu;
    x_.popupHover = -1;
    return true;
}

void X11Frame::paintPopup()
{
    cairo_t* cr = cairo_create(x_.popupImage);
    {
        CDrawContext context(cr);
        x_.popupMenu->drawPopup(&context, x_.popupHover);
    }
    cairo_destroy(cr);
    cairo_surface_flush(x_.popupImage);
    // The whole list is redrawn and sent each time.
    const std::vector<CRect> whole{CRect(0, 0, x_.popupWidth, x_.popupHeight)};
    if (!putImage(x_.display, x_.popupVisual, x_.popupDepth, x_.popup, x_.gc, x_.popupImage, whole))
    {
        if (!x_.popupSurface)
            x_.popupSurface = cairo_xlib_surface_create(x_.display, x_.popup, x_.popupVisual,
                                                        x_.popupWidth, x_.popupHeight);
        copySurface(x_.popupImage, x_.popupSurface, whole);
    }
    XFlush(x_.display);
}

void X11Frame::handlePopupEvent(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
        // Only the last exposure of a series repaints, so the list is painted once.
        if (event.xexpose.count == 0) paintPopup();
        break;
    case MotionNotify:
    {
        const int hover = x_.popupMenu->popupIndexAt(CPoint(event.xmotion.x, event.xmotion.y));
        // Repaints only when the hovered entry changes.
        if (hover != x_.popupHover)
        {
            x_.popupHover = hover;
            paintPopup();
        }
        break;
    }
    case ButtonPress:
    {
        // Under the grab, coordinates are relative to the popup even outside it, where they may be
        // negative or beyond its size.
        const bool inside = event.xbutton.x >= 0 && event.xbutton.y >= 0 &&
                            event.xbutton.x < x_.popupWidth && event.xbutton.y < x_.popupHeight;
        // A press outside cancels. Buttons 1 to 3 inside choose whatever popupIndexAt gives for
        // that point, and wheel presses inside are ignored.
        if (!inside)
            closePopup(-1);
        else if (event.xbutton.button <= Button3)
            closePopup(x_.popupMenu->popupIndexAt(CPoint(event.xbutton.x, event.xbutton.y)));
        break;
    }
    case ButtonRelease:
    {
        // Press on the menu, drag, release on an entry: choose it. The
        // release of the opening click itself lands outside the list.
        const int index = x_.popupMenu->popupIndexAt(CPoint(event.xbutton.x, event.xbutton.y));
        if (index >= 0 && event.xbutton.x < x_.popupWidth && event.xbutton.y < x_.popupHeight)
            closePopup(index);
        break;
    }
    case KeyPress:
        if (XLookupKeysym(&event.xkey, 0) == XK_Escape) closePopup(-1);
        break;
    default:
        break;
    }
}

void X11Frame::closePopup(int index)
{
    // Everything belonging to the popup is released and the state cleared first, because
    // deliverPopupChoice may destroy this frame; nothing follows that call.
    XUngrabPointer(x_.display, CurrentTime);
    if (x_.popupSurface) cairo_surface_destroy(x_.popupSurface);
    x_.popupSurface = nullptr;
    cairo_surface_destroy(x_.popupImage);
    x_.popupImage = nullptr;
    XDestroyWindow(x_.display, x_.popup);
    XFlush(x_.display);
    x_.popup = 0;
    COptionMenu* menu = x_.popupMenu;
    x_.popupMenu = nullptr;
    deliverPopupChoice(menu, index);
}
} // namespace

std::unique_ptr<IPlatformFrame> createPlatformFrame(IPlatformFrameCallback* callback,
                                                    const CRect& size, void* parent)
{
    auto frame = std::make_unique<X11Frame>(callback);
    // A frame whose create failed is destroyed here, which frees whatever it made.
    if (!frame->create(size, parent)) return nullptr;
    return frame;
}
