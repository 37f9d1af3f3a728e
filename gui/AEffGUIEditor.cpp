/*
 * Adapts the host's editor calls to the toolkit: open records the parent window, while idle and
 * key events go to the frame only when one exists.
 */
#include "gui/AEffGUIEditor.h"

#include "gui/CFrame.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {}

bool AEffGUIEditor::open(void* parent)
{
    AEffEditor::open(parent);
    systemWindow = parent;
    // Success depends only on a non-null parent; the base open and the recorded window happen
    // either way.
    return parent != nullptr;
}

void AEffGUIEditor::close()
{
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    if (frame) frame->idle();
}

void AEffGUIEditor::setParameter(int32_t, float) {}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    // Without a frame, or when its handler does not return 1, the key counts as unhandled and the
    // host keeps it.
    return frame && frame->platformOnKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
{
    return frame && frame->platformOnKeyUp(keyCode) == 1;
}
