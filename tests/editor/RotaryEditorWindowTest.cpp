// The editor in a real window: opened into a parent window on a private
// Xvfb server, a knob dragged with XTest, the whole panel photographed into
// the build folder, and opened and closed many times.

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "RotaryEditorTestSupport.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using editortest::FakeEffect;

using testsupport::FakeInput;

class RotaryEditorWindow : public testsupport::ServerPerSuite<testing::Test>
{
  protected:
    static void SetUpTestSuite() { startServer("640x640x24"); }

    static constexpr int kParentX = 20;
    static constexpr int kParentY = 30;

    void SetUp() override
    {
        if (!server->ok()) GTEST_SKIP() << "no X server for the window test: " << server->problem();
        ASSERT_TRUE(parent_.open(*server, kParentX, kParentY));
    }

    Display* display() const { return parent_.display(); }
    void* parentHandle() const { return parent_.handle(); }

    // Idles the editor as a host's timer would until done() holds.
    bool serveUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            editor_->idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void serveFor(int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            editor_->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Photographs the parent window into the build folder; answers the
    // number of pixels that are not black.
    long screenshot(const char* name)
    {
        const fs::path png = fs::path(ZYL_PLUGIN_PATH).parent_path() / name;
        const long lit =
            testsupport::photograph(display(), parent_.window(), 401, 570, png.string());
        EXPECT_GE(lit, 0) << "no screenshot";
        std::printf("editor screenshot: %s\n", png.c_str());
        return lit;
    }

    FakeInput input_;
    testsupport::HostParentWindow parent_; // after input: closed first
    std::unique_ptr<FakeEffect> effect_ = std::make_unique<FakeEffect>();
    RotaryEditor* editor_ = effect_->rotaryEditor;
};

TEST_F(RotaryEditorWindow, OpensDrawsTakesADragAndShowsInAScreenshot)
{
    ASSERT_TRUE(input_.ok()) << "libXtst.so.6 is missing (Debian package libxtst6)";
    effect_->setParameter(17, 0.5f);
    ASSERT_TRUE(editor_->open(parentHandle()));
    serveFor(20);

    // HSlowSpd: 400 px sweep the range, so 40 px up add 0.1.
    input_.dragVertically(display(), parent_.screenX(42), parent_.screenY(75), parent_.screenY(35),
                          [&](int rounds) { serveFor(rounds); });
    ASSERT_TRUE(serveUntil([&] { return effect_->getParameter(17) > 0.59f; }));
    EXPECT_NEAR(effect_->getParameter(17), 0.6f, 1e-3f);
    serveFor(10);

    // The parent is black: the panel art must cover most of it.
    EXPECT_GT(screenshot("editor-window.png"), 401L * 570L / 2);

    // The about picture over the panel, from a click on the title.
    input_.click(display(), parent_.screenX(100), parent_.screenY(167));
    ASSERT_TRUE(serveUntil([&] { return editor_->panelControl(147)->getValue() == 1.0f; }));
    serveFor(10);
    EXPECT_GT(screenshot("editor-about.png"), 401L * 533L / 2);
    editor_->close();
}

TEST_F(RotaryEditorWindow, OpenAndCloseManyTimesLeavesNothingBehind)
{
    ASSERT_TRUE(editor_->open(parentHandle()));
    serveFor(2);
    editor_->close();
    const int descriptors = testsupport::openFileDescriptors();
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(editor_->open(parentHandle())) << i;
        editor_->idle();
        editor_->close();
        editor_->idle();
    }
    EXPECT_EQ(testsupport::openFileDescriptors(), descriptors);
    EXPECT_TRUE(parent_.children().empty()); // every window destroyed
}

} // namespace
