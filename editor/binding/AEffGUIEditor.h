#pragma once

#include "gui/CKnob.h"
#include "gui/GuiTypes.h"
#include "gui/IEditor.h"
#include "vst/AEffEditor.h"

class CFrame;

// The VST editor on top of the toolkit: the host opens it into a parent
// window, drives it with idle calls (where all input and drawing happen on
// Linux) and closes it. Derived editors create the frame in open and close
// it in close.
class AEffGUIEditor : public AEffEditor, public IEditor
{
  public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override = default;

    // Window thread. Keeps the parent; derived classes build the frame.
    bool open(void* parent) override;
    void close() override;
    // Window thread: the frame's input, idle clients and drawing.
    void idle() override;

    // Any thread: a parameter changed; derived editors move their controls.
    virtual void setParameter(int32_t index, float value);

    // Window thread: keys the host forwards go to the frame's focus view;
    // true when a view used it.
    bool keyDown(VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers) override;
    bool keyUp(VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers) override;
    virtual bool onKeyDown(VstKeyCode& keyCode);
    virtual bool onKeyUp(VstKeyCode& keyCode);

    void setKnobMode(int32_t mode) { knobMode_ = mode; }
    int32_t getKnobMode() const override { return knobMode_; }
    CFrame* getFrame() const { return frame_; }

  protected:
    CFrame* frame_ = nullptr;

  private:
    int32_t knobMode_ = kCircularMode;
};
