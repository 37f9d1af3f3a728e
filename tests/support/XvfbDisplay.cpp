/*
 * Starts a private Xvfb server for GUI tests and offers helpers to drive and inspect it.
 * XvfbDisplay spawns the server, reads its display number from a pipe and exports DISPLAY. On any
 * failure it stores a message in problem_ and stops. HostParentWindow opens its own connection to
 * that server and maps a top-level window whose handle can be given out as a parent. FakeInput
 * loads libXtst at run time to send synthetic pointer and key events. photograph and writePng read
 * a window's pixels back, count the non-black ones and save a PNG.
 */
#include "tests/support/XvfbDisplay.h"

#include <X11/Xutil.h>
#include <cairo/cairo.h>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that Xvfb inherits the test's environment.
extern char** environ;

namespace testsupport
{
namespace
{

// Checks each colon-separated PATH entry for an executable file. When PATH is unset, /usr/bin:/bin
// is searched instead, and empty entries are skipped.
bool programInPath(const char* name)
{
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::string dir;
    // The loop runs to i == size so that the last entry, which has no trailing colon, is checked
    // too. For example, "/a::/b" checks /a, skips the empty entry, then checks /b.
    for (std::size_t i = 0; i <= dirs.size(); ++i)
    {
        if (i == dirs.size() || dirs[i] == ':')
        {
            if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
            dir.clear();
        }
        else
            dir += dirs[i];
    }
    return false;
}

// Waits this long for Xvfb to report its display number: a loaded CI
// machine may take a few seconds to start it.
constexpr int kStartTimeoutMs = 10000;

} // namespace

XvfbDisplay::XvfbDisplay(const char* screen)
{
    if (!programInPath("Xvfb"))
    {
        problem_ = "Xvfb is not installed (Debian package xvfb; scripts/setup.sh installs it)";
        return;
    }
    int fds[2];
    // Close-on-exec keeps both original ends out of the child. The copy that dup2 places on
    // descriptor 3 does not keep that flag, so only it survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        problem_ = "no pipe for Xvfb";
        return;
    }
    // The server sees the pipe's write end as descriptor 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: the server would otherwise restart whenever its last client
    // leaves, refusing connections for a moment.
    const char* argv[] = {"Xvfb", "-displayfd", "3",   "-screen",  "0",
                          screen, "-nolisten",  "tcp", "-noreset", nullptr};
    pid_t child = 0;
    const int failed =
        posix_spawnp(&child, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read sees end-of-file if the server exits without
    // writing.
    close(fds[1]);
    if (failed)
    {
        close(fds[0]);
        problem_ = "Xvfb did not start";
        return;
    }
    // Set as soon as the spawn succeeds, so the destructor stops the server even when no display
    // number arrives.
    pid_ = child;
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time until a newline, end-of-file or a poll timeout. Each poll waits up
    // to kStartTimeoutMs. For example, "99\n" yields "99", so the name becomes ":99".
    while (poll(&wait, 1, kStartTimeoutMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
    {
        problem_ = "Xvfb gave no display number within 10 s";
        return;
    }
    name_ = ":" + number;
    // Overwrites any existing DISPLAY, so later connections that rely on it reach this server.
    setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay()
{
    if (pid_ > 0)
    {
        kill(pid_, SIGTERM);
        // Reaps the child so it does not stay a zombie.
        waitpid(pid_, nullptr, 0);
    }
}

FakeInput::FakeInput() : handle_(dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL))
{
    if (!handle_) return;
    motion_ = reinterpret_cast<Motion>(dlsym(handle_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<Button>(dlsym(handle_, "XTestFakeButtonEvent"));
    key_ = reinterpret_cast<Key>(dlsym(handle_, "XTestFakeKeyEvent"));
}

FakeInput::~FakeInput()
{
    if (handle_) dlclose(handle_);
}

void FakeInput::moveTo(Display* display, int x, int y) const
{
    // Moves the pointer to absolute coordinates on the default screen with no delay. XFlush sends
    // the request without waiting for a reply.
    motion_(display, DefaultScreen(display), x, y, 0);
    XFlush(display);
}

void FakeInput::press(Display* display, unsigned button) const
{
    button_(display, button, True, 0);
    XFlush(display);
}

void FakeInput::release(Display* display, unsigned button) const
{
    button_(display, button, False, 0);
    XFlush(display);
}

void FakeInput::click(Display* display, int x, int y, unsigned button) const
{
    // All three events go out with a single flush.
    motion_(display, DefaultScreen(display), x, y, 0);
    button_(display, button, True, 0);
    button_(display, button, False, 0);
    XFlush(display);
}

void FakeInput::key(Display* display, unsigned long keysym) const
{
    // Maps the keysym to a keycode in the server's current keyboard mapping.
    const unsigned code = XKeysymToKeycode(display, keysym);
    key_(display, code, True, 0);
    key_(display, code, False, 0);
    XFlush(display);
}

void FakeInput::dragVertically(Display* display, int x, int fromY, int toY,
                               const std::function<void(int rounds)>& serve) const
{
    // The pointer moves in 5-pixel steps. serve gets a number of rounds between steps so the
    // caller can process events.
    constexpr int kStepPx = 5;
    const int step = toY < fromY ? -kStepPx : kStepPx;
    moveTo(display, x, fromY);
    press(display, Button1);
    serve(5);
    // For example, going from 100 to 112 moves to 105 and then 110. The next step, 115, is past
    // 112, so the release happens at 110.
    for (int y = fromY + step; step < 0 ? y >= toY : y <= toY; y += step)
    {
        moveTo(display, x, y);
        serve(2);
    }
    release(display, Button1);
}

int openFileDescriptors()
{
    int count = 0;
    // The count includes ".", ".." and the descriptor that opendir itself holds, so it is only
    // meaningful when compared with another count.
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

std::vector<Window> childWindows(Display* display, Window window)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    // Returns an empty list when the query fails.
    if (!XQueryTree(display, window, &root, &up, &children, &count)) return out;
    out.assign(children, children + count);
    if (children) XFree(children);
    return out;
}

bool HostParentWindow::open(const XvfbDisplay& server, int x, int y, int width, int height)
{
    // Closing first means that reopening releases the previous connection and window.
    close();
    if (!server.ok()) return false;
    display_ = XOpenDisplay(server.name().c_str());
    if (display_ == nullptr) return false;
    x_ = x;
    y_ = y;
    window_ =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, window_);
    // Waits until the server has created and mapped the window before its handle is used.
    XSync(display_, False);
    return true;
}

void HostParentWindow::close()
{
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    display_ = nullptr;
    window_ = 0;
}

void* HostParentWindow::handle() const
{
    // The window id is widened through uintptr_t to fit a pointer.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

std::vector<Window> HostParentWindow::children() const
{
    // Flushes this connection and waits for the server before it lists the children.
    XSync(display_, False);
    return childWindows(display_, window_);
}

Window HostParentWindow::onlyChild() const
{
    const std::vector<Window> found = children();
    // Returns 0 when there are no children or more than one.
    return found.size() == 1 ? found[0] : 0;
}

std::optional<WindowGeometry> windowGeometry(Display* display, Window window)
{
    Window root = 0;
    WindowGeometry g;
    unsigned depth = 0;
    if (!XGetGeometry(display, window, &root, &g.x, &g.y, &g.width, &g.height, &g.border, &depth))
        return std::nullopt;
    return g;
}

unsigned long rgbAt(XImage* image, int x, int y)
{
    // Keeps only the low 24 bits of the pixel value.
    return XGetPixel(image, x, y) & 0xffffffUL;
}

bool writePng(XImage* image, int width, int height, const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo needs a flush before its data is written directly and mark_dirty afterwards. RGB24
    // holds each pixel in a native 32-bit word, for example 0x123456 becomes 0xff123456.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | static_cast<std::uint32_t>(rgbAt(image, x, y));
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

long photograph(Display* display, Window window, int width, int height, const std::string& path)
{
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    // Counts pixels whose low 24 bits are non-zero. A 10×10 window with 30 such pixels returns 30,
    // and the result is -1 if the image cannot be read or the PNG is not written.
    long lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            lit += rgbAt(image, x, y) != 0;
    const bool written = writePng(image, width, height, path);
    XDestroyImage(image);
    return written ? lit : -1;
}

} // namespace testsupport
