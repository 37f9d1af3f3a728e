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

// Markup characters in the text become entities. An existing entity gets its own & escaped so it
// shows literally, backslashes are doubled, and empty text stays empty. The title is passed
// unescaped, and its leading dash sits inside --title= so it is not taken as an option. A null
// title gives an empty --title=.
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
    // The folder is empty when mkdtemp fails, and then no zenity script is written.
    fs::path folder;
    explicit FakeBin(const char* zenityBody)
    {
        std::string pattern = (fs::temp_directory_path() / "zyl-msg-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        if (zenityBody == nullptr || folder.empty()) return;
        // The script first saves its arguments, each followed by a NUL, so arguments with spaces
        // or quotes come back whole. It then runs the given body, which sets its exit status.
        std::ofstream(folder / "zenity")
            << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << (folder / "zenity.args").string() << "'\n"
            << zenityBody << "\n";
        // owner_all makes the script executable, so it can be run from the folder.
        fs::permissions(folder / "zenity", fs::perms::owner_all);
    }
    ~FakeBin()
    {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing when the folder is missing or was
        // never made.
        fs::remove_all(folder, ec);
    }
    std::vector<std::string> zenityArgs() const
    {
        std::ifstream in(folder / "zenity.args", std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        // Reads back the NUL-separated list. A zenity that never ran leaves no file, so the list
        // comes back empty.
        while (std::getline(in, arg, '\0'))
            args.push_back(arg);
        return args;
    }
};

// Quotes, semicolons and angle brackets reach zenity intact inside single arguments, with only the
// markup escaped. "zenity" itself is absent because the script records $@, not $0.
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
        // Without a working Xvfb server each test is skipped, with the server's problem as the
        // reason.
        if (!server->ok()) GTEST_SKIP() << server->problem();
        display_ = XOpenDisplay(server->name().c_str());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override
    {
        if (display_) XCloseDisplay(display_);
    }

    // The mapped top-level window with this title, waiting up to 5 s for it.
    Window findWindow(const std::string& title)
    {
        // Polls the root window's children every 20 ms. A window counts only when its name matches
        // the title and it is viewable; 0 means none appeared within 5 s.
        for (auto end = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms))
        {
            for (Window w : testsupport::childWindows(display_, DefaultRootWindow(display_)))
            {
                XWindowAttributes attributes{};
                char* name = nullptr;
                const bool titled = XFetchName(display_, w, &name) && name && title == name;
                if (name) XFree(name);
                if (titled && XGetWindowAttributes(display_, w, &attributes) &&
                    attributes.map_state == IsViewable)
                    return w;
            }
        }
        return 0;
    }

    // XTest hooks the connection's closing: it must stay loaded until then.
    FakeInput input_;
    Display* display_ = nullptr;
};

TEST_F(MessageWindowUnderXvfb, OwnWindowStandsInForZenityAndClosesOnEachDismissal)
{
    ASSERT_TRUE(input_.ok()) << "libXtst.so.6 is missing (Debian package libxtst6)";
    // Builds a dismisser for one key: focus the window, sync so the focus is in place, then fake
    // the key press.
    const auto focusAndPress = [&](unsigned long key)
    {
        return [this, key](Window w)
        {
            XSetInputFocus(display_, w, RevertToParent, CurrentTime);
            XSync(display_, False);
            input_.key(display_, key);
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
             XGetWindowAttributes(display_, w, &a);
             input_.click(display_, a.x + a.width / 2, a.y + a.height - 29);
         }},
        {"window manager's close", nullptr,
         [&](Window w)
         {
             XEvent close{};
             close.xclient.type = ClientMessage;
             close.xclient.window = w;
             close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
             close.xclient.format = 32;
             close.xclient.data.l[0] =
                 static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
             XSendEvent(display_, w, False, NoEventMask, &close);
             XFlush(display_);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeBin bin(c.zenity);
        const std::string title = std::string("Zyl message: ") + c.name;
        // show blocks until the message is dismissed, so it runs on its own thread. bin and title
        // are captured by reference, and they outlive that thread because shown.wait() runs before
        // the iteration ends.
        auto shown =
            std::async(std::launch::async,
                       [&]
                       {
                           DesktopMessageBox(0, bin.folder.string())
                               .show("Make sure Acrobat Reader is installed", title.c_str());
                       });
        const Window w = findWindow(title);
        ASSERT_NE(w, 0u) << "no message window appeared";
        // If show is still running after 200 ms, the message is waiting for the user.
        EXPECT_EQ(shown.wait_for(200ms), std::future_status::timeout)
            << "did not wait for the user";
        // Only the first case photographs the window, into a PNG next to the plugin.
        if (&c == &cases[0])
        {
            XWindowAttributes a{};
            XGetWindowAttributes(display_, w, &a);
            const std::string png =
                (fs::path(ZYL_PLUGIN_PATH).parent_path() / "message-window.png").string();
            EXPECT_GT(testsupport::photograph(display_, w, a.width, a.height, png), 0);
        }
        c.dismiss(w);
        const bool closed = shown.wait_for(5s) == std::future_status::ready;
        if (!closed) XDestroyWindow(display_, w); // let the thread end
        XSync(display_, False);
        EXPECT_TRUE(closed) << "the message stayed up";
        shown.wait();
        // When a failing zenity was installed, its recorded arguments prove it was run before our
        // own window.
        if (c.zenity)
        {
            EXPECT_FALSE(bin.zenityArgs().empty()) << "zenity was not tried first";
        }
    }
}

} // namespace
