// A real window: a frame opened as the child of a parent window on a
// private Xvfb server, drawn, clicked and typed into through XTest, and
// photographed into the build folder.

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/CAnimKnob.h"
#include "gui/CMovieBitmap.h"
#include "gui/COnOffButton.h"
#include "gui/COptionMenu.h"
#include "gui/CTextEdit.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace guitest;

namespace
{
namespace fs = std::filesystem;

using testsupport::FakeInput;

// A view that records the button states of the presses reaching it.
struct PressRecorder : CView
{
    std::vector<int32_t>* presses;
    PressRecorder(const CRect& r, std::vector<int32_t>* p) : CView(r), presses(p) {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        presses->push_back(buttons.getButtonState());
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override
    {
        return kMouseEventHandled;
    }
};

// Copies a 24-bit X image into a PNG file.
bool writeScreenshot(XImage* image, int width, int height, const fs::path& png)
{
    const bool written = testsupport::writePng(image, width, height, png.string());
    std::printf("window screenshot: %s\n", png.c_str());
    return written;
}

fs::path buildFolder()
{
    return fs::path(ZYL_PLUGIN_PATH).parent_path();
}

class WindowUnderXvfb : public testsupport::ServerPerSuite<testing::Test>
{
  protected:
    // Where the parent window sits on the screen.
    static constexpr int kParentX = 30;
    static constexpr int kParentY = 40;

    FakeInput input_;
    testsupport::HostParentWindow parent_; // after input: closed first

    void SetUp() override
    {
        if (!server->ok()) GTEST_SKIP() << "no X server for the window test: " << server->problem();
        ASSERT_TRUE(parent_.open(*server, kParentX, kParentY));
    }

    Display* display() const { return parent_.display(); }
    void* parentHandle() const { return parent_.handle(); }

    // Serves the frame as a host's idle timer would until done() holds.
    static bool serveUntil(CFrame* frame, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            frame->idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    static void serveFor(CFrame* frame, int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            frame->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void click(int x, int y, unsigned button = Button1)
    {
        input_.click(display(), parent_.screenX(x), parent_.screenY(y), button);
    }
    void type(KeySym sym) { input_.key(display(), sym); }
    CColor screenPixel(XImage* image, int x, int y)
    {
        const unsigned long p = XGetPixel(image, x, y);
        return CColor{static_cast<uint8_t>((p >> 16) & 0xff), static_cast<uint8_t>((p >> 8) & 0xff),
                      static_cast<uint8_t>(p & 0xff), 255};
    }
};

TEST_F(WindowUnderXvfb, FrameDrawsTakesInputAndShowsInAScreenshot)
{
    ASSERT_TRUE(input_.ok()) << "libXtst.so.6 is missing (Debian package libxtst6)";
    FixedKnobMode editor(kLinearMode);
    RecordingListener listener;
    std::vector<int32_t> presses;
    auto* frame = new CFrame(CRect(0, 0, 401, 570), parentHandle(), &editor);
    ASSERT_NE(frame->getPlatformFrame(), nullptr);

    CBitmap* panel = makeStrip(401, 570, 1);
    CBitmap* twoFrames = makeStrip(40, 40, 2);
    CBitmap* knobStrip = makeStrip(44, 44, 101);
    frame->setBackground(panel);
    auto* button = new COnOffButton(CRect(50, 50, 90, 90), &listener, 4, twoFrames);
    auto* knob = new CAnimKnob(CRect(150, 50, 194, 94), &listener, 17, 101, 44, knobStrip);
    knob->setValue(0.5f);
    auto* edit = new CTextEdit(CRect(10, 200, 200, 220), &listener, 149, "Init");
    auto* menu = new COptionMenu(CRect(263, 554, 275, 568), &listener, 161);
    for (int i = 0; i < 32; ++i)
        menu->addEntry(("Preset " + std::to_string(i)).c_str());
    menu->setNbItemsPerColumn(8);
    frame->addView(button);
    frame->addView(knob);
    frame->addView(edit);
    frame->addView(menu);
    frame->addView(new PressRecorder(CRect(300, 300, 340, 340), &presses));
    serveFor(frame, 10);

    click(60, 60);
    ASSERT_TRUE(serveUntil(frame, [&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0].tag, 4);
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);

    // The wheel over the knob turns it one notch.
    input_.click(display(), parent_.screenX(170), parent_.screenY(70), Button4);
    ASSERT_TRUE(serveUntil(frame, [&] { return knob->getValue() > 0.5f; }));
    EXPECT_NEAR(knob->getValue(), 0.51f, 1e-6);

    // Two quick presses make a double click; the right button is told apart.
    click(310, 310);
    click(310, 310);
    click(310, 310, Button3);
    ASSERT_TRUE(serveUntil(frame, [&] { return presses.size() == 3; }));
    EXPECT_EQ(presses[0], kLButton);
    EXPECT_EQ(presses[1], kLButton | kDoubleClick);
    EXPECT_EQ(presses[2], kRButton);

    // A click on the text field takes the keyboard focus; typing edits it.
    listener.heard.clear();
    click(100, 210);
    ASSERT_TRUE(serveUntil(frame, [&] { return edit->isEditing(); }));
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    EXPECT_EQ(focus, frame->getPlatformFrame()->getWindowId());
    type(XK_a);
    type(XK_Return);
    ASSERT_TRUE(serveUntil(frame, [&] { return !listener.heard.empty(); }));
    EXPECT_STREQ(edit->getText(), "Inita");

    // The preset menu pops up as a window of its own; a click on an entry
    // chooses it.
    listener.heard.clear();
    click(265, 560);
    ASSERT_TRUE(serveUntil(frame, [&] { return menu->isPopupOpen(); }));
    serveFor(frame, 10);
    const CPoint extent = menu->popupSize();
    const CCoord column = (extent.x - 2) / 4;
    // Entry 19: column 2, row 3. The list opens below the menu, or above it
    // when the screen ends first.
    const int popupTop =
        568 + static_cast<int>(extent.y) + kParentY <= 700 ? 568 : 554 - static_cast<int>(extent.y);
    click(263 + static_cast<int>(1 + 2.5 * column), popupTop + 1 + 3 * 16 + 8);
    ASSERT_TRUE(serveUntil(frame, [&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0].tag, 161);
    EXPECT_EQ(menu->getCurrentIndex(), 19);

    // What the window shows: the panel, the button's "on" frame and the
    // knob one frame past the middle.
    serveFor(frame, 10);
    XSync(display(), False);
    XImage* image = XGetImage(display(), parent_.window(), 0, 0, 401, 570, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(frameOfColour(screenPixel(image, 5, 5)), 0);
    EXPECT_EQ(frameOfColour(screenPixel(image, 70, 70)), 1);
    EXPECT_EQ(frameOfColour(screenPixel(image, 172, 72)), 51);

    EXPECT_TRUE(writeScreenshot(image, 401, 570, buildFolder() / "gui-window-screenshot.png"));
    XDestroyImage(image);

    frame->close();
    EXPECT_EQ(panel->getNbReference(), 1);
    panel->forget();
    twoFrames->forget();
    knobStrip->forget();
}

TEST_F(WindowUnderXvfb, EmbeddedPanelArtShowsThroughTheToolkit)
{
    // The real bitmaps on the real layout, as a picture for people to look
    // at; the checks are that every bitmap loads and the window shows it.
    auto* panel = new CBitmap(4000);
    if (!panel->isLoaded())
    {
        panel->forget();
        GTEST_SKIP() << "the panel bitmap is not embedded in this build";
    }
    auto* frame = new CFrame(CRect(0, 0, 401, 570), parentHandle(), nullptr);
    ASSERT_NE(frame->getPlatformFrame(), nullptr);
    frame->setBackground(panel);
    panel->forget();

    auto* knobStrip = new CBitmap(2002);
    const CCoord knobLefts[][2] = {
        {20, 53},   {65, 53},   {134, 53},  {179, 53},  {248, 53},  {293, 53},  {338, 53},
        {16, 202},  {74, 202},  {119, 202}, {164, 202}, {209, 202}, {269, 202}, {20, 303},
        {65, 303},  {110, 303}, {178, 303}, {222, 303}, {268, 303}, {20, 445},  {65, 445},
        {134, 445}, {179, 445}, {248, 445}, {293, 445}, {338, 445}};
    int i = 0;
    for (const auto& p : knobLefts)
    {
        auto* knob =
            new CAnimKnob(CRect(p[0], p[1], p[0] + 44, p[1] + 44), nullptr, i, 101, 44, knobStrip);
        knob->setValue(static_cast<float>(i % 11) / 10.0f);
        frame->addView(knob);
        ++i;
    }
    knobStrip->forget();
    struct Strip
    {
        int id;
        CRect rect;
        float value;
    } strips[] = {
        {2005, CRect(330, 149, 385, 335), 0.5f}, {2004, CRect(330, 348, 357, 384), 0.0f},
        {2003, CRect(359, 347, 385, 383), 1.0f}, {4005, CRect(6, 536, 36, 550), 1.0f},
        {4001, CRect(340, 536, 398, 550), 0.0f}, {4002, CRect(195, 536, 335, 550), 1.0f},
        {4003, CRect(129, 536, 185, 550), 1.0f}, {4004, CRect(68, 536, 130, 550), 0.0f},
    };
    for (const Strip& s : strips)
    {
        SCOPED_TRACE(s.id);
        auto* bitmap = new CBitmap(s.id);
        EXPECT_TRUE(bitmap->isLoaded());
        auto* movie = new CMovieBitmap(s.rect, nullptr, s.id, bitmap);
        movie->setValue(s.value);
        frame->addView(movie);
        bitmap->forget();
    }
    serveFor(frame, 20);
    XSync(display(), False);
    XImage* image = XGetImage(display(), parent_.window(), 0, 0, 401, 570, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(writeScreenshot(image, 401, 570, buildFolder() / "gui-panel-screenshot.png"));
    XDestroyImage(image);
    frame->close();
}

TEST_F(WindowUnderXvfb, OpeningAndClosingAHundredTimesLeavesNothingBehind)
{
    CBitmap* strip = makeStrip(40, 40, 2);
    const int fdsBefore = testsupport::openFileDescriptors();
    for (int i = 0; i < 100; ++i)
    {
        auto* frame = new CFrame(CRect(0, 0, 401, 570), parentHandle(), nullptr);
        ASSERT_NE(frame->getPlatformFrame(), nullptr);
        frame->addView(new COnOffButton(CRect(50, 50, 90, 90), nullptr, 4, strip));
        frame->addView(new CTextEdit(CRect(10, 200, 200, 220), nullptr, 149, "Text on the window"));
        frame->idle();
        frame->idle();
        frame->close();
    }
    EXPECT_EQ(testsupport::openFileDescriptors(), fdsBefore); // every display connection closed
    EXPECT_EQ(strip->getNbReference(), 1);
    EXPECT_TRUE(parent_.children().empty()); // every window destroyed
    strip->forget();
}

TEST_F(WindowUnderXvfb, ChildWindowIsTheFrameRectangleAndSaysItCannotResize)
{
    // Hosts size their container from the size hints or from the editor
    // rectangle; both must give the frame's size.
    auto* frame = new CFrame(CRect(0, 0, 401, 570), parentHandle(), nullptr);
    ASSERT_NE(frame->getPlatformFrame(), nullptr);
    frame->idle();
    XSync(display(), False);
    const auto child = static_cast<Window>(frame->getPlatformFrame()->getWindowId());
    EXPECT_EQ(parent_.children(), std::vector<Window>{child});

    const auto geometry = testsupport::windowGeometry(display(), child);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 0);
    EXPECT_EQ(geometry->y, 0);
    EXPECT_EQ(geometry->width, 401u);
    EXPECT_EQ(geometry->height, 570u);
    EXPECT_EQ(geometry->border, 0u);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display(), child, &hints, &supplied));
    const long wanted = PMinSize | PMaxSize | PBaseSize;
    EXPECT_EQ(hints.flags & wanted, wanted);
    for (auto [w, h] : {std::pair{hints.min_width, hints.min_height},
                        std::pair{hints.max_width, hints.max_height},
                        std::pair{hints.base_width, hints.base_height}})
    {
        EXPECT_EQ(w, 401);
        EXPECT_EQ(h, 570);
    }
    frame->close();
}

TEST_F(WindowUnderXvfb, ABadParentWindowOpensNothingAndDoesNotEndTheProcess)
{
    auto* frame =
        new CFrame(CRect(0, 0, 100, 100), reinterpret_cast<void*>(uintptr_t{0x7ffffff0}), nullptr);
    EXPECT_EQ(frame->getPlatformFrame(), nullptr);
    frame->close();
}
} // namespace
