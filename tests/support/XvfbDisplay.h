// What the window tests share: a private X server (Xvfb) for the test run,
// fake input through XTest, a count of open descriptors and photographs of
// windows as PNG files. Include gtest before this header: Xlib defines
// macros (None, Bool) that gtest's templates use as names.
#pragma once

#include <X11/Xlib.h>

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
    int pid = 0;
};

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

  private:
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, Bool, unsigned long);
    using Key = int (*)(Display*, unsigned, Bool, unsigned long);
    void* handle = nullptr;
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
