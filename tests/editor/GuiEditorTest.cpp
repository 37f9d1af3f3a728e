// The VST editor binding: frame lifetime, knob mode and forwarded keys.

#include "editor/binding/AEffGUIEditor.h"
#include "gui/CKnob.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;

namespace
{
// An editor whose window is a window-less frame, built and closed as a
// real editor builds and closes its frame.
struct TestEditor : AEffGUIEditor
{
    RecordingListener listener;
    CKnob* knob = nullptr;

    TestEditor() : AEffGUIEditor(nullptr) {}
    bool open(void* parent) override
    {
        if (!AEffGUIEditor::open(parent)) return false;
        frame_ = new CFrame(CRect(0, 0, 100, 100), nullptr, this);
        setKnobMode(kLinearMode);
        knob = new CKnob(CRect(10, 10, 54, 54), &listener, 5, nullptr);
        knob->setWantsFocus(true);
        frame_->addView(knob);
        return true;
    }
    void close() override
    {
        knob = nullptr;
        if (frame_) frame_->close();
        frame_ = nullptr;
        AEffGUIEditor::close();
    }
};

TEST(GuiEditor, OpensOnlyIntoAParentAndClosesCleanly)
{
    TestEditor editor;
    EXPECT_FALSE(editor.open(nullptr));
    EXPECT_EQ(editor.getFrame(), nullptr);
    editor.idle(); // closed: nothing to serve

    int parent = 0;
    ASSERT_TRUE(editor.open(&parent));
    EXPECT_TRUE(editor.isOpen());
    EXPECT_EQ(editor.getFrame()->getKnobMode(), kLinearMode);
    editor.idle();
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.getFrame(), nullptr);
}

TEST(GuiEditor, KnobFollowsTheEditorsModeAndHostKeysReachTheFocusedView)
{
    TestEditor editor;
    int parent = 0;
    ASSERT_TRUE(editor.open(&parent));
    editor.knob->setValue(0.5f);
    CPoint at(30, 30);
    editor.getFrame()->platformOnMouseDown(at, kLButton);
    CPoint up(30, 10); // 20 pixels up in linear mode: +0.1
    editor.getFrame()->platformOnMouseMoved(up, kLButton);
    editor.getFrame()->platformOnMouseUp(up, kLButton);
    EXPECT_NEAR(editor.knob->getValue(), 0.6f, 1e-6);

    VstKeyCode key;
    key.virt = VKEY_DOWN;
    EXPECT_TRUE(editor.onKeyDown(key));
    EXPECT_NEAR(editor.knob->getValue(), 0.59f, 1e-6);
    key.virt = VKEY_ESCAPE;
    EXPECT_FALSE(editor.onKeyDown(key));

    // The host's packing: character, virtual key, modifier bits.
    EXPECT_TRUE(editor.keyDown(0, VKEY_UP, 0));
    EXPECT_NEAR(editor.knob->getValue(), 0.6f, 1e-6);
    EXPECT_FALSE(editor.keyUp(0, VKEY_UP, 0));
    EXPECT_FALSE(editor.keyDown(0, VKEY_UP + 0x100, 0)); // no such key
    EXPECT_NEAR(editor.knob->getValue(), 0.6f, 1e-6);
    editor.close();
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.keyDown(0, VKEY_UP, 0));
}
} // namespace
