/*
 * Connects the host's editor calls to the toolkit frame. open keeps the parent window and succeeds
 * only for a non-null parent. idle passes on to the frame, and host keys become a key record for
 * the frame's focus view. Derived editors set frame_; until they do, idle and keys do nothing.
 */
#include "editor/binding/AEffGUIEditor.h"

#include "gui/CFrame.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {}

bool AEffGUIEditor::open(void* parent)
{
    AEffEditor::open(parent);
    // The parent is kept even when it is null, so a failed open still overwrites the old window
    // pointer.
    systemWindow_ = parent;
    return parent != nullptr;
}

void AEffGUIEditor::close()
{
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    if (frame_) frame_->idle();
}

// The base class ignores parameter changes.
void AEffGUIEditor::setParameter(int32_t, float) {}

namespace
{
// Virtual keys and modifier bits are single bytes in the key record; a
// number that does not fit names no key.
VstKeyCode keyCodeOf(VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers)
{
    VstKeyCode key;
    key.character = character;
    key.virt = virtualKey >= 0 && virtualKey <= 0xff ? static_cast<unsigned char>(virtualKey) : 0;
    key.modifier = modifiers >= 0 && modifiers <= 0xff ? static_cast<unsigned char>(modifiers) : 0;
    return key;
}
} // namespace

bool AEffGUIEditor::keyDown(VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers)
{
    VstKeyCode key = keyCodeOf(character, virtualKey, modifiers);
    return onKeyDown(key);
}

bool AEffGUIEditor::keyUp(VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers)
{
    VstKeyCode key = keyCodeOf(character, virtualKey, modifiers);
    return onKeyUp(key);
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    // Only a platform result of exactly 1 counts as used. With no frame the answer is false, so
    // the host keeps the key.
    return frame_ && frame_->platformOnKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
{
    return frame_ && frame_->platformOnKeyUp(keyCode) == 1;
}
