// What the window tests share: a private X server (Xvfb) for the test run,
// fake input through XTest, a count of open descriptors and photographs of
// windows as PNG files. Include gtest before this header: Xlib defines
// macros (None, Bool) that gtest's templates use as names.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{

// Starts Xvfb with -displayfd so that the server picks a free display
// number and tells it back (parallel runs never collide), and points
// DISPLAY at it, so that code opening "the" display finds it. When Xvfb is
// missing or fails, ok() is false and problem() says why: tests skip.
class XvfbDisplay
{
  public:
    // screen: width x height x depth, as Xvfb's -screen takes it.
    explicit XvfbDisplay(const char* screen = "800x700x24");
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::string& name() const { return name_; } // ":<number>"

  private:
    std::string problem_;
    std::string name_;
    int pid_ = 0;
};

// One server for all the tests of a fixture: started before the first test,
// stopped after the last (starting Xvfb takes longer than most tests). Each
// test still checks server->ok() and skips without one.
template <typename Fixture> class ServerPerSuite : public Fixture
{
  protected:
    static inline XvfbDisplay* server = nullptr;
    static void SetUpTestSuite() { startServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // For a fixture that needs another screen than the default.
    static void startServer(const char* screen = "800x700x24") { server = new XvfbDisplay(screen); }
};

// The window a host hands the editor: a black, mapped top-level window on a
// connection of its own, both gone with the object. Destroy it before any
// FakeInput used on its connection: XTest hooks the connection's closing.
class HostParentWindow
{
  public:
    HostParentWindow() = default;
    ~HostParentWindow() { close(); }
    HostParentWindow(const HostParentWindow&) = delete;
    HostParentWindow& operator=(const HostParentWindow&) = delete;

    // Places the window at (x, y) of the screen. False, with nothing open,
    // when the server is missing or refuses the connection.
    bool open(const XvfbDisplay& server, int x, int y, int width = 401, int height = 570);
    void close();

    bool ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }
    Window window() const { return window_; }
    // The window as an editor's open call takes it.
    void* handle() const;
    // Screen coordinates of a point given in the window's own.
    int screenX(int x) const { return x_ + x; }
    int screenY(int y) const { return y_ + y; }

    // The window's children once the server has done all it was asked.
    std::vector<Window> children() const;
    // The editor's window: the one child, or 0 when there is none or more.
    Window onlyChild() const;

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
    int x_ = 0;
    int y_ = 0;
};

// A window's place in its parent and its size, as the server has them.
struct WindowGeometry
{
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
};
std::optional<WindowGeometry> windowGeometry(Display* display, Window window);

// XTest, loaded at run time so that no library of ours ever links it.
class FakeInput
{
  public:
    FakeInput();
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool ok() const { return motion_ && button_ && key_; }
    // Screen coordinates; every call is flushed.
    void moveTo(Display* display, int x, int y) const;
    void press(Display* display, unsigned button) const;
    void release(Display* display, unsigned button) const;
    void click(Display* display, int x, int y, unsigned button = Button1) const;
    void key(Display* display, unsigned long keysym) const;
    // A left-button drag from (x, fromY) to (x, toY) in 5 px steps, as a
    // hand moves. serve(rounds) stands for the host's idle timer between the
    // events: 5 rounds after the press, 2 after each step.
    void dragVertically(Display* display, int x, int fromY, int toY,
                        const std::function<void(int rounds)>& serve) const;

  private:
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, Bool, unsigned long);
    using Key = int (*)(Display*, unsigned, Bool, unsigned long);
    void* handle_ = nullptr;
    Motion motion_ = nullptr;
    Button button_ = nullptr;
    Key key_ = nullptr;
};

// Descriptors this process holds open (entries of /proc/self/fd).
int openFileDescriptors();

// Children of a window, in stacking order (empty when the query fails).
std::vector<Window> childWindows(Display* display, Window window);

// 0xRRGGBB of one pixel of a 24-bit true-colour image.
unsigned long rgbAt(XImage* image, int x, int y);

// Photographs an area of a window (origin 0,0) into a PNG file. Answers the
// number of pixels that are not black, or -1 when the window could not be
// read or the file not written.
long photograph(Display* display, Window window, int width, int height, const std::string& path);

// Writes the top-left width x height pixels of an image as a PNG file.
bool writePng(XImage* image, int width, int height, const std::string& path);

} // namespace testsupport
