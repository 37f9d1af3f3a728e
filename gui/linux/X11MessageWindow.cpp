// A message window in plain Xlib and cairo, on a display connection of its
// own that lives only while the message is up, so that it never mixes its
// events with an editor's connection.

#include "gui/linux/X11MessageWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cairo/cairo-xlib.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The sizes in pixels are shared by layOut, paint and Layout::inButton, so the button that is
// drawn and the area that takes clicks stay the same rectangle.
constexpr double kFontSizePx = 14.0;
constexpr double kLineHeightPx = 20.0;
constexpr double kMarginPx = 20.0;
constexpr double kMinTextWidthPx = 240.0;
constexpr double kMaxTextWidthPx = 440.0;
constexpr double kButtonWidthPx = 80.0;
constexpr double kButtonHeightPx = 28.0;

// The only process-wide X state we touch: errors on this connection (an
// owner window that is already gone) are ignored; others go on to the
// handler that was installed before. The window thread is held by the
// message, so nothing else swaps handlers meanwhile.
Display* messageDisplay = nullptr;
// This holds the handler that XSetErrorHandler returned when the display was opened, and it is put
// back before that display is closed.
XErrorHandler previousHandler = nullptr;

// Xlib ignores the handler's return value, so returning 0 simply drops the error. When no earlier
// handler was saved, errors from other connections are dropped as well.
int ignoreOwnErrors(Display* display, XErrorEvent* error)
{
    if (display == messageDisplay || previousHandler == nullptr) return 0;
    return previousHandler(display, error);
}

// This holds the wrapped lines, the whole window size in pixels, and the top-left corner of the OK
// button. It is computed once and then read by painting and hit-testing.
struct Layout
{
    std::vector<std::string> lines;
    int width = 0;
    int height = 0;
    double buttonX = 0, buttonY = 0;

    // The test is half-open: with buttonX at 130, x = 130 is inside but x = 210 (130 + 80) is not.
    bool inButton(int x, int y) const
    {
        return x >= buttonX && x < buttonX + kButtonWidthPx && y >= buttonY &&
               y < buttonY + kButtonHeightPx;
    }
};

void setFont(cairo_t* cr)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSizePx);
}

double textWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// Breaks the text at its newlines and between words so that no line is
// wider than the widest allowed (a single longer word keeps its own line).
Layout layOut(const char* text)
{
    // Text can only be measured through a cairo context, and a 1x1 image surface is enough because
    // nothing is drawn on it.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    setFont(cr);
    Layout layout;
    double widest = 0;
    std::string paragraph;
    const std::string all = text;
    std::size_t start = 0;
    // Because the test is <= and not <, a trailing newline gives a last empty line. For example,
    // "a\n" yields "a" and then "". Empty text yields one empty line.
    while (start <= all.size())
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        paragraph = all.substr(start, end - start);
        start = end + 1;
        std::string line;
        std::size_t pos = 0;
        // With the same <= rule, repeated spaces give empty words that are joined back with single
        // spaces. So "a  b" is kept as "a  b".
        while (pos <= paragraph.size())
        {
            std::size_t space = paragraph.find(' ', pos);
            if (space == std::string::npos) space = paragraph.size();
            const std::string word = paragraph.substr(pos, space - pos);
            pos = space + 1;
            const std::string longer = line.empty() ? word : line + " " + word;
            // A word is never measured against an empty line, so every line gets at least one word
            // even when that word alone is wider than the limit.
            if (!line.empty() && textWidth(cr, longer) > kMaxTextWidthPx)
            {
                widest = std::max(widest, textWidth(cr, line));
                layout.lines.push_back(line);
                line = word;
            }
            else
                line = longer;
        }
        widest = std::max(widest, textWidth(cr, line));
        layout.lines.push_back(line);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    // The text area is clamped to 240..440. For example, a widest line of 300 gives a width of
    // ceil(300 + 40) = 340 and a buttonX of floor((340 - 80) / 2) = 130.
    const double textWidthPx = std::clamp(widest, kMinTextWidthPx, kMaxTextWidthPx);
    layout.width = static_cast<int>(std::ceil(textWidthPx + 2 * kMarginPx));
    const double textHeight = static_cast<double>(layout.lines.size()) * kLineHeightPx;
    layout.buttonX = std::floor((layout.width - kButtonWidthPx) / 2);
    // With two lines, textHeight is 40, so buttonY = 20 + 40 + 20 = 80 and height = int(80 + 28 +
    // 15) = 123. The bottom margin is only three quarters of kMarginPx.
    layout.buttonY = kMarginPx + textHeight + kMarginPx;
    layout.height = static_cast<int>(layout.buttonY + kButtonHeightPx + kMarginPx * 0.75);
    return layout;
}

// This redraws the whole window each time: background, text lines, the button face (darker while
// pressed), the button outline and a centred label.
void paint(cairo_surface_t* surface, const Layout& layout, bool buttonDown)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.93);
    cairo_paint(cr);
    setFont(cr);
    cairo_set_source_rgb(cr, 0.14, 0.14, 0.13);
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
    {
        // Baselines sit about 3/4 down each line.
        cairo_move_to(cr, kMarginPx, kMarginPx + (static_cast<double>(i) + 0.75) * kLineHeightPx);
        cairo_show_text(cr, layout.lines[i].c_str());
    }
    // Half-pixel offsets put the 1-pixel outline on whole pixels.
    cairo_rectangle(cr, layout.buttonX + 0.5, layout.buttonY + 0.5, kButtonWidthPx - 1,
                    kButtonHeightPx - 1);
    const double face = buttonDown ? 0.80 : 0.99;
    cairo_set_source_rgb(cr, face, face, face);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.14, 0.14, 0.13);
    const double labelWidth = textWidth(cr, "OK");
    cairo_move_to(cr, layout.buttonX + (kButtonWidthPx - labelWidth) / 2,
                  layout.buttonY + kButtonHeightPx / 2 + kFontSizePx * 0.35);
    cairo_show_text(cr, "OK");
    cairo_destroy(cr);
    // Flushing makes sure cairo's drawing has reached the pixel data before Canvas::show reads it.
    cairo_surface_flush(surface);
}

// The top-level window that holds owner (a plug-in editor is a child of
// the host's window); 0 when there is none.
Window topLevelOf(Display* display, Window owner)
{
    Window window = owner;
    // The walk goes up through parents until one whose parent is the root. It gives up with 0
    // after 64 steps or when XQueryTree fails, for example when the owner is gone; that X error is
    // swallowed by ignoreOwnErrors.
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
        // XQueryTree allocates the child list, and only the parent is wanted here, so the list is
        // freed straight away.
        if (children) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
    return 0;
}

void setProperties(Display* display, Window window, const char* title, Window owner,
                   const Layout& layout)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto* titleBytes = reinterpret_cast<const unsigned char*>(title);
    const int titleLength = static_cast<int>(std::strlen(title));
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, titleBytes, titleLength);
    // Window managers without _NET_WM_NAME read the bytes as Latin-1.
    XStoreName(display, window, title);
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
    // The transient hint is set only when a top-level window was actually found.
    if (const Window top = owner != 0 ? topLevelOf(display, owner) : 0)
        XSetTransientForHint(display, window, top);

    XSizeHints* size = XAllocSizeHints();
    if (size)
    {
        // Setting the minimum and maximum to the same size asks the window manager for a window
        // that cannot be resized.
        size->flags = PMinSize | PMaxSize;
        size->min_width = size->max_width = layout.width;
        size->min_height = size->max_height = layout.height;
        XSetWMNormalHints(display, window, size);
        XFree(size);
    }
    XWMHints* hints = XAllocWMHints();
    if (hints)
    {
        // Asking for input lets the window manager give this window keyboard focus, which the
        // Return, Escape and space keys in runModal depend on.
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints(display, window, hints);
        XFree(hints);
    }
}

// Where the window's picture is drawn. On the usual true-colour screens of
// 24 or 32 bits it is an image in memory put to the window with XPutImage:
// cairo's Xlib surfaces keep state per display that outlives the connection.
// Other screens get an Xlib surface.
class Canvas
{
  public:
    Canvas(Display* display, Window window, int width, int height)
        : display_(display), window_(window), width_(width), height_(height)
    {
        const int screen = DefaultScreen(display);
        visual_ = DefaultVisual(display, screen);
        depth_ = DefaultDepth(display, screen);
        // These masks match cairo's RGB24 pixel layout of 32 bits per pixel, so its buffer can be
        // handed to XImage without any conversion.
        const bool plainTrueColour = visual_->c_class == TrueColor &&
                                     (depth_ == 24 || depth_ == 32) &&
                                     visual_->red_mask == 0xff0000 &&
                                     visual_->green_mask == 0xff00 && visual_->blue_mask == 0xff;
        if (plainTrueColour)
        {
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            gc_ = XCreateGC(display, window, 0, nullptr);
        }
        else
            surface_ = cairo_xlib_surface_create(display, window, visual_, width, height);
    }
    ~Canvas()
    {
        if (gc_) XFreeGC(display_, gc_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_surface_t* target() const { return surface_; }

    void show()
    {
        if (!gc_) return; // an Xlib surface draws straight into the window
        auto* pixels = reinterpret_cast<char*>(cairo_image_surface_get_data(surface_));
        // The image borrows cairo's buffer, using a pad of 32 bits and cairo's stride as its bytes
        // per line, so no pixels are copied here.
        XImage* image =
            XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, pixels,
                         static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32,
                         cairo_image_surface_get_stride(surface_));
        if (!image) return;
        XPutImage(display_, window_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(width_),
                  static_cast<unsigned>(height_));
        // XDestroyImage frees the data pointer, so it is cleared first to leave the buffer owned
        // by the cairo surface.
        image->data = nullptr; // cairo's pixels, not the image's
        XDestroyImage(image);
        XFlush(display_);
    }

  private:
    Display* display_;
    Window window_;
    int width_, height_;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    GC gc_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
};

// This blocks on XNextEvent until the message is dismissed. The Canvas is destroyed on return,
// which is before the caller destroys the window.
void runModal(Display* display, Window window, Atom closeRequest, const Layout& layout)
{
    Canvas canvas(display, window, layout.width, layout.height);
    bool buttonDown = false;
    const auto repaint = [&]
    {
        paint(canvas.target(), layout, buttonDown);
        canvas.show();
    };
    bool done = false;
    while (!done)
    {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
        case Expose:
            // Only the last Expose of a series repaints, and it repaints the whole window.
            if (event.xexpose.count == 0) repaint();
            break;
        case KeyPress:
        {
            // Index 0 reads the unshifted keysym, so modifier keys do not change which keys
            // dismiss the message.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
            break;
        }
        case ButtonPress:
            // A press arms the button only when it is inside the button. A release anywhere
            // disarms it, but only a release inside the button dismisses the message, so dragging
            // out of the button cancels the click.
            if (event.xbutton.button == Button1 &&
                layout.inButton(event.xbutton.x, event.xbutton.y))
            {
                buttonDown = true;
                repaint();
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && buttonDown)
            {
                buttonDown = false;
                repaint();
                done = layout.inButton(event.xbutton.x, event.xbutton.y);
            }
            break;
        case ClientMessage:
            // The window manager's close button sends WM_DELETE_WINDOW as a ClientMessage, because
            // the window registers that protocol.
            done = static_cast<Atom>(event.xclient.data.l[0]) == closeRequest;
            break;
        // StructureNotifyMask delivers this event if the window is destroyed by anything else,
        // which ends the loop.
        case DestroyNotify:
            done = true;
            break;
        default:
            break;
        }
    }
}

} // namespace

bool showX11MessageWindow(const char* text, const char* title, unsigned long ownerWindow) noexcept
{
    try
    {
        // Laid out first: nothing after the display is open may throw.
        const Layout layout = layOut(text != nullptr ? text : "");
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return false;
        // messageDisplay is set before the handler is installed, so errors from this connection's
        // very first requests are already recognised and ignored.
        messageDisplay = display;
        previousHandler = XSetErrorHandler(ignoreOwnErrors);

        const int screen = DefaultScreen(display);
        // The window is centred on the screen; when it is larger than the screen, its position is
        // held at 0.
        const int x = std::max(0, (DisplayWidth(display, screen) - layout.width) / 2);
        const int y = std::max(0, (DisplayHeight(display, screen) - layout.height) / 2);
        XSetWindowAttributes attributes{};
        attributes.event_mask =
            ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        const Window window =
            XCreateWindow(display, RootWindow(display, screen), x, y,
                          static_cast<unsigned>(layout.width), static_cast<unsigned>(layout.height),
                          0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
        setProperties(display, window, title != nullptr ? title : "", ownerWindow, layout);
        Atom closeRequest = XInternAtom(display, "WM_DELETE_WINDOW", False);
        // Registering WM_DELETE_WINDOW makes the close button send a message instead of breaking
        // the connection.
        XSetWMProtocols(display, window, &closeRequest, 1);
        // Mapping the window produces the first Expose event, and that event does the first paint.
        XMapRaised(display, window);

        runModal(display, window, closeRequest, layout);

        XDestroyWindow(display, window);
        // Syncing before the old handler is restored means that errors from the requests just
        // made, such as the window destruction, still reach ignoreOwnErrors.
        XSync(display, False);
        XSetErrorHandler(previousHandler);
        XCloseDisplay(display);
        // The globals are cleared so that the next call starts with no connection and no saved
        // handler.
        messageDisplay = nullptr;
        previousHandler = nullptr;
        return true;
    }
    catch (...)
    {
        // A false return means that no message was shown.
        return false;
    }
}
