// The editor as a Linux host meets it: the built library loaded with dlopen,
// a parent window of the host's on a private Xvfb server, and nothing but
// the editor opcodes, the parameter entries and the host callback between
// them. Mouse input comes through XTest, as from a user.

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "tests/support/XvfbDisplay.h"
#include "vst/host/PluginHost.h"

#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::FakeInput;

// The interface's virtual key numbers.
constexpr VstIntPtr kKeyUp = 12;
constexpr VstIntPtr kKeyDown = 14;

constexpr VstInt32 kLever = 2;
constexpr VstInt32 kHornSlowSpeed = 17;
constexpr int kEditorWidth = 401;
constexpr int kEditorHeight = 570;

long residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class EditorThroughTheInterface : public testsupport::ServerPerSuite<testing::Test>
{
  protected:
    // Where the host's window sits on the screen.
    static constexpr int kParentX = 30;
    static constexpr int kParentY = 40;

    void SetUp() override
    {
        if (!server->ok()) GTEST_SKIP() << "no X server for the editor test: " << server->problem();
        ASSERT_TRUE(host_.load(ZYL_PLUGIN_PATH)) << host_.error();
        ASSERT_TRUE(parent_.open(*server, kParentX, kParentY, kEditorWidth, kEditorHeight));
    }
    void TearDown() override { host_.close(); }

    // As Ardour does: the window in the pointer, its own display connection
    // in the value (which the plug-in need not use).
    VstIntPtr openEditor()
    {
        return host_.dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(display()),
                              parent_.handle());
    }

    // Idles the editor as a host's timer would until done() holds.
    bool idleUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            host_.dispatch(effEditIdle);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void idleFor(int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            host_.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    Display* display() const { return parent_.display(); }
    std::vector<HostCall> automationOf(VstInt32 index)
    {
        std::vector<HostCall> found;
        for (const HostCall& call : host_.callsWith(audioMasterAutomate))
            if (call.index == index) found.push_back(call);
        return found;
    }

    PluginHost host_;
    FakeInput input_;
    testsupport::HostParentWindow parent_; // after input: closed first
};

TEST_F(EditorThroughTheInterface, RectangleWindowAndSizeHintsAllSayTheEditorSize)
{
    ASSERT_NE(host_.effect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(host_.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(rect->right, kEditorWidth);

    ASSERT_EQ(openEditor(), 1);
    idleFor(5);
    ERect* after = nullptr;
    ASSERT_EQ(host_.dispatch(effEditGetRect, 0, 0, &after), 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->bottom - after->top, kEditorHeight);
    EXPECT_EQ(after->right - after->left, kEditorWidth);

    const Window child = parent_.onlyChild();
    ASSERT_NE(child, 0u);
    const auto geometry = testsupport::windowGeometry(display(), child);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 0);
    EXPECT_EQ(geometry->y, 0);
    EXPECT_EQ(geometry->width, static_cast<unsigned>(kEditorWidth));
    EXPECT_EQ(geometry->height, static_cast<unsigned>(kEditorHeight));
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display(), child, &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, kEditorWidth);
    EXPECT_EQ(hints.max_width, kEditorWidth);
    EXPECT_EQ(hints.min_height, kEditorHeight);
    EXPECT_EQ(hints.max_height, kEditorHeight);

    host_.dispatch(effEditClose);
    EXPECT_EQ(parent_.onlyChild(), 0u);
    EXPECT_TRUE(parent_.children().empty());
}

TEST_F(EditorThroughTheInterface, KnobDragReachesTheParameterAndTheHostsAutomation)
{
    ASSERT_TRUE(input_.ok()) << "libXtst.so.6 is missing (Debian package libxtst6)";
    host_.setParameter(kHornSlowSpeed, 0.5f);
    ASSERT_EQ(openEditor(), 1);
    idleFor(20);
    host_.clearCalls();

    // HSlowSpd's knob (20,53)-(64,97) in linear mode: 400 px sweep the
    // range, so 40 px up add 0.1.
    input_.dragVertically(display(), parent_.screenX(42), parent_.screenY(75), parent_.screenY(35),
                          [&](int rounds) { idleFor(rounds); });
    ASSERT_TRUE(idleUntil([&] { return host_.getParameter(kHornSlowSpeed) > 0.59f; }));
    EXPECT_NEAR(host_.getParameter(kHornSlowSpeed), 0.6f, 1e-3f);
    const std::vector<HostCall> automated = automationOf(kHornSlowSpeed);
    ASSERT_FALSE(automated.empty()) << "the host heard nothing of the drag";
    EXPECT_TRUE(automated.back().withEffect);
    EXPECT_FLOAT_EQ(automated.back().opt, host_.getParameter(kHornSlowSpeed));

    // The whole editor, from its own window. The parent is black: the panel
    // art must cover most of it.
    idleFor(10);
    const Window child = parent_.onlyChild();
    ASSERT_NE(child, 0u);
    const fs::path png = fs::path(ZYL_PLUGIN_PATH).parent_path() / "editor-screenshot.png";
    const long lit =
        testsupport::photograph(display(), child, kEditorWidth, kEditorHeight, png.string());
    std::printf("editor screenshot: %s\n", png.c_str());
    EXPECT_GT(lit, long{kEditorWidth} * kEditorHeight / 2);
    host_.dispatch(effEditClose);
}

TEST_F(EditorThroughTheInterface, HostKeysMoveTheLeverOnceAClickGaveItTheFocus)
{
    ASSERT_TRUE(input_.ok()) << "libXtst.so.6 is missing (Debian package libxtst6)";
    host_.setParameter(kLever, 0.0f);
    ASSERT_EQ(openEditor(), 1);
    idleFor(20);
    // No view has the focus yet: the host keeps its keys.
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 0, kKeyUp, nullptr, 0.0f), 0);

    // A click near the top of the lever (330,149)-(385,335) throws it to
    // tremolo and gives it the focus.
    input_.click(display(), parent_.screenX(357), parent_.screenY(170));
    ASSERT_TRUE(idleUntil([&] { return host_.getParameter(kLever) == 1.0f; }));
    host_.clearCalls();

    // The lever's arrows step it one frame: up towards chorale, down back.
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 0, kKeyUp, nullptr, 0.0f), 1);
    EXPECT_EQ(host_.dispatch(effEditKeyUp, 0, kKeyUp, nullptr, 0.0f), 0);
    const float stepped = host_.getParameter(kLever);
    EXPECT_LT(stepped, 1.0f);
    EXPECT_GT(stepped, 0.0f);
    ASSERT_FALSE(automationOf(kLever).empty());
    EXPECT_FLOAT_EQ(automationOf(kLever).back().opt, stepped);

    EXPECT_EQ(host_.dispatch(effEditKeyDown, 0, kKeyDown, nullptr, 0.0f), 1);
    EXPECT_EQ(host_.getParameter(kLever), 1.0f);
    idleFor(3); // drawn, as a host idles between its events
    // Already at the end, with a modifier, or a letter: not the lever's.
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 0, kKeyDown, nullptr, 0.0f), 0);
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 0, kKeyUp, nullptr, 8.0f), 0);
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 'a', 0, nullptr, 0.0f), 0);
    EXPECT_EQ(host_.getParameter(kLever), 1.0f);
    idleFor(5);
    host_.dispatch(effEditClose);
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 0, kKeyUp, nullptr, 0.0f), 0);
}

TEST_F(EditorThroughTheInterface, TwoHundredOpenCloseCyclesLeaveNoWindowOrDescriptor)
{
    // One cycle first: fonts, bitmaps and library caches are made once.
    ASSERT_EQ(openEditor(), 1);
    idleFor(2);
    host_.dispatch(effEditClose);
    const int descriptors = testsupport::openFileDescriptors();
    const long residentBefore = residentKilobytes();
    constexpr int kCycles = 200;
    for (int i = 0; i < kCycles; ++i)
    {
        ASSERT_EQ(openEditor(), 1) << "cycle " << i;
        host_.dispatch(effEditIdle);
        host_.dispatch(effEditIdle);
        host_.dispatch(effEditClose);
        host_.dispatch(effEditIdle); // closed: must do nothing
    }
    const int descriptorsAfter = testsupport::openFileDescriptors();
    const std::size_t windowsLeft = parent_.children().size();
    std::printf("%d editor open/close cycles: descriptors %d -> %d, windows left %zu, "
                "resident memory %+ld kB\n",
                kCycles, descriptors, descriptorsAfter, windowsLeft,
                residentKilobytes() - residentBefore);
    EXPECT_EQ(descriptorsAfter, descriptors);
    EXPECT_EQ(windowsLeft, 0u);
}

TEST_F(EditorThroughTheInterface, EffectDestroyedWithItsWindowOpenTakesTheWindowAlong)
{
    const int descriptors = testsupport::openFileDescriptors();
    ASSERT_EQ(openEditor(), 1);
    idleFor(5);
    ASSERT_NE(parent_.onlyChild(), 0u);
    host_.close(); // effClose with the window still open
    EXPECT_TRUE(parent_.children().empty());
    EXPECT_EQ(testsupport::openFileDescriptors(), descriptors);
}

} // namespace
