// The manual's messages on Linux: the zenity command line, and the window
// of our own that stands in for zenity, shown on a private Xvfb server and
// dismissed through XTest and the window manager's close request.

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "gui/linux/DesktopMessageBox.h"
#include "gui/linux/ZenityCommand.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::FakeInput;

TEST(ZenityCommand, TextIsEscapedForMarkupAndBackslashesTitleStaysPlain)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"Could not open user manual", "Could not open user manual"},
        {"Tom & Jerry <b>bold</b>", "Tom &amp; Jerry &lt;b&gt;bold&lt;/b&gt;"},
        {"&amp; stays visible", "&amp;amp; stays visible"},
        {"C:\\new\\table", "C:\\\\new\\\\table"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escapeForZenity(c.text), c.escaped);
    }
    EXPECT_EQ(zenityArguments("a <b>", "-Could not & <open>"),
              (std::vector<std::string>{"zenity", "--warning", "--title=-Could not & <open>",
                                        "--text=a &lt;b&gt;"}));
    EXPECT_EQ(zenityArguments("x", nullptr)[2], "--title=");
}

// A folder standing in for PATH, with an optional fake zenity that notes
// its arguments NUL-separated in zenity.args.
struct FakeBin
{
    fs::path folder;
    explicit FakeBin(const char* zenityBody)
    {
        std::string pattern = (fs::temp_directory_path() / "zyl-msg-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        if (zenityBody == nullptr || folder.empty()) return;
        std::ofstream(folder / "zenity")
            << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << (folder / "zenity.args").string() << "'\n"
            << zenityBody << "\n";
        fs::permissions(folder / "zenity", fs::perms::owner_all);
    }
    ~FakeBin()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::vector<std::string> zenityArgs() const
    {
        std::ifstream in(folder / "zenity.args", std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0'))
            args.push_back(arg);
        return args;
    }
};

TEST(DesktopMessageBox, RunsZenityWithTheMessageAsSingleArguments)
{
    FakeBin bin("exit 0");
    DesktopMessageBox(0, bin.folder.string())
        .show("The file's \"name\"; <here>", "Could not open manual file");
    EXPECT_EQ(bin.zenityArgs(),
              (std::vector<std::string>{"--warning", "--title=Could not open manual file",
                                        "--text=The file's \"name\"; &lt;here&gt;"}));
}

class MessageWindowUnderXvfb : public testsupport::ServerPerSuite<testing::Test>
{
  protected:
    void SetUp() override
    {
        if (!server->ok()) GTEST_SKIP() << server->problem();
        display = XOpenDisplay(server->name().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display) XCloseDisplay(display);
    }

    // The mapped top-level window with this title, waiting up to 5 s for it.
    Window findWindow(const std::string& title)
    {
        for (auto end = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms))
        {
            for (Window w : testsupport::childWindows(display, DefaultRootWindow(display)))
            {
                XWindowAttributes attributes{};
                char* name = nullptr;
                const bool titled = XFetchName(display, w, &name) && name && title == name;
                if (name) XFree(name);
                if (titled && XGetWindowAttributes(display, w, &attributes) &&
                    attributes.map_state == IsViewable)
                    return w;
            }
        }
        return 0;
    }

    // XTest hooks the connection's closing: it must stay loaded until then.
    FakeInput input;
    Display* display = nullptr;
};

TEST_F(MessageWindowUnderXvfb, OwnWindowStandsInForZenityAndClosesOnEachDismissal)
{
    ASSERT_TRUE(input.ok()) << "libXtst.so.6 is missing (Debian package libxtst6)";
    const auto focusAndPress = [&](unsigned long key)
    {
        return [this, key](Window w)
        {
            XSetInputFocus(display, w, RevertToParent, CurrentTime);
            XSync(display, False);
            input.key(display, key);
        };
    };
    struct Case
    {
        const char* name;
        const char* zenity; // fake zenity's script, nullptr: none installed
        std::function<void(Window)> dismiss;
    };
    const Case cases[] = {
        {"Return", nullptr, focusAndPress(XK_Return)},
        {"Escape, after zenity failed", "exit 255", focusAndPress(XK_Escape)},
        {"OK button", nullptr,
         [&](Window w)
         {
             // The button sits centred at the bottom, 29 px above the edge.
             XWindowAttributes a{};
             XGetWindowAttributes(display, w, &a);
             input.click(display, a.x + a.width / 2, a.y + a.height - 29);
         }},
        {"window manager's close", nullptr,
         [&](Window w)
         {
             XEvent close{};
             close.xclient.type = ClientMessage;
             close.xclient.window = w;
             close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
             close.xclient.format = 32;
             close.xclient.data.l[0] =
                 static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
             XSendEvent(display, w, False, NoEventMask, &close);
             XFlush(display);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeBin bin(c.zenity);
        const std::string title = std::string("Zyl message: ") + c.name;
        auto shown =
            std::async(std::launch::async,
                       [&]
                       {
                           DesktopMessageBox(0, bin.folder.string())
                               .show("Make sure Acrobat Reader is installed", title.c_str());
                       });
        const Window w = findWindow(title);
        ASSERT_NE(w, 0u) << "no message window appeared";
        EXPECT_EQ(shown.wait_for(200ms), std::future_status::timeout)
            << "did not wait for the user";
        if (&c == &cases[0])
        {
            XWindowAttributes a{};
            XGetWindowAttributes(display, w, &a);
            const std::string png =
                (fs::path(ZYL_PLUGIN_PATH).parent_path() / "message-window.png").string();
            EXPECT_GT(testsupport::photograph(display, w, a.width, a.height, png), 0);
        }
        c.dismiss(w);
        const bool closed = shown.wait_for(5s) == std::future_status::ready;
        if (!closed) XDestroyWindow(display, w); // let the thread end
        XSync(display, False);
        EXPECT_TRUE(closed) << "the message stayed up";
        shown.wait();
        if (c.zenity)
        {
            EXPECT_FALSE(bin.zenityArgs().empty()) << "zenity was not tried first";
        }
    }
}

} // namespace
