// The editor in a real window: opened into a parent window on a private
// Xvfb server, a knob dragged with XTest, the whole panel photographed into
// the build folder, and opened and closed many times.

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "RotaryEditorTestSupport.h"

#include "gui/COffscreenContext.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo/cairo.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using editortest::FakeEffect;

// A private X server; -displayfd lets it choose a free display number.
class XvfbServer
{
  public:
    XvfbServer()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb",       "-displayfd", "3",   "-screen",  "0",
                              "640x640x24", "-nolisten",  "tcp", "-noreset", nullptr};
        const int failed =
            posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        if (!failed)
        {
            pollfd wait{fds[0], POLLIN, 0};
            char c = 0;
            while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
                number += c;
        }
        else
            pid = 0;
        close(fds[0]);
        if (!number.empty())
        {
            name = ":" + number;
            setenv("DISPLAY", name.c_str(), 1);
        }
    }
    ~XvfbServer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    std::string name; // empty when no server could be started

  private:
    pid_t pid = 0;
};

// XTest, loaded at run time so that nothing links it.
struct FakeInput
{
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, Bool, unsigned long);
    void* handle = dlopen("libXtst.so.6", RTLD_NOW);
    Motion motion =
        handle ? reinterpret_cast<Motion>(dlsym(handle, "XTestFakeMotionEvent")) : nullptr;
    Button button =
        handle ? reinterpret_cast<Button>(dlsym(handle, "XTestFakeButtonEvent")) : nullptr;
    ~FakeInput()
    {
        if (handle) dlclose(handle);
    }
    bool ok() const { return motion && button; }
};

int openFileDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

class RotaryEditorWindow : public testing::Test
{
  protected:
    static inline XvfbServer* server = nullptr;
    static void SetUpTestSuite() { server = new XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static constexpr int kParentX = 20;
    static constexpr int kParentY = 30;

    void SetUp() override
    {
        if (server->name.empty()) GTEST_SKIP() << "no Xvfb (Debian package xvfb)";
        display = XOpenDisplay(server->name.c_str());
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), kParentX, kParentY, 401,
                                     570, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override
    {
        if (!display) return;
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }

    // Idles the editor as a host's timer would until done() holds.
    bool serveUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            editor->idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void serveFor(int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            editor->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void moveTo(int x, int y)
    {
        input.motion(display, DefaultScreen(display), kParentX + x, kParentY + y, 0);
        XFlush(display);
    }

    // Photographs the parent window into the build folder; answers the
    // number of pixels that are not black.
    long screenshot(const char* name)
    {
        XImage* image = XGetImage(display, parent, 0, 0, 401, 570, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        COffscreenContext shot(nullptr, 401, 570);
        cairo_surface_t* surface = shot.getSurface();
        cairo_surface_flush(surface);
        long lit = 0;
        for (int y = 0; y < 570; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                                    y * cairo_image_surface_get_stride(surface));
            for (int x = 0; x < 401; ++x)
            {
                const auto rgb = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffffu);
                row[x] = 0xff000000u | rgb;
                lit += rgb != 0;
            }
        }
        XDestroyImage(image);
        cairo_surface_mark_dirty(surface);
        const fs::path png = fs::path(ZYL_PLUGIN_PATH).parent_path() / name;
        EXPECT_TRUE(shot.writePng(png.c_str()));
        std::printf("editor screenshot: %s\n", png.c_str());
        return lit;
    }

    Display* display = nullptr;
    Window parent = 0;
    FakeInput input;
    std::unique_ptr<FakeEffect> effect = std::make_unique<FakeEffect>();
    RotaryEditor* editor = effect->rotaryEditor;
};

TEST_F(RotaryEditorWindow, OpensDrawsTakesADragAndShowsInAScreenshot)
{
    ASSERT_TRUE(input.ok()) << "libXtst.so.6 is missing (Debian package libxtst6)";
    effect->setParameter(17, 0.5f);
    ASSERT_TRUE(editor->open(parentHandle()));
    serveFor(20);

    // HSlowSpd: 400 px sweep the range, so 40 px up add 0.1.
    moveTo(42, 75);
    input.button(display, Button1, True, 0);
    XFlush(display);
    serveFor(5);
    for (int y = 70; y >= 35; y -= 5)
    {
        moveTo(42, y);
        serveFor(2);
    }
    input.button(display, Button1, False, 0);
    XFlush(display);
    ASSERT_TRUE(serveUntil([&] { return effect->getParameter(17) > 0.59f; }));
    EXPECT_NEAR(effect->getParameter(17), 0.6f, 1e-3f);
    serveFor(10);

    // The parent is black: the panel art must cover most of it.
    EXPECT_GT(screenshot("editor-window.png"), 401L * 570L / 2);

    // The about picture over the panel, from a click on the title.
    moveTo(100, 167);
    input.button(display, Button1, True, 0);
    input.button(display, Button1, False, 0);
    XFlush(display);
    ASSERT_TRUE(serveUntil([&] { return editor->panelControl(147)->getValue() == 1.0f; }));
    serveFor(10);
    EXPECT_GT(screenshot("editor-about.png"), 401L * 533L / 2);
    editor->close();
}

TEST_F(RotaryEditorWindow, OpenAndCloseManyTimesLeavesNothingBehind)
{
    ASSERT_TRUE(editor->open(parentHandle()));
    serveFor(2);
    editor->close();
    const int descriptors = openFileDescriptors();
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(editor->open(parentHandle())) << i;
        editor->idle();
        editor->close();
        editor->idle();
    }
    EXPECT_EQ(openFileDescriptors(), descriptors);
    XSync(display, False);
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, parent, &root, &up, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(count, 0u); // every editor window was destroyed
}

} // namespace
