// The editor side of the VST 2.4 interface: the object the effect registers
// and the host drives through effEditGetRect/Open/Close/Idle. The window
// exists only between open and close; the object lives as long as the effect.
#pragma once

#include "vst/VstRecords.h"

class AudioEffect;

class AEffEditor
{
  public:
    explicit AEffEditor(AudioEffect* owner = nullptr) : effect_(owner) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect_; }

    // Window thread. Hands out the editor's own rectangle (valid while the
    // editor lives); hosts ask before and after open.
    virtual bool getRect(ERect** outRect)
    {
        *outRect = &rect_;
        return true;
    }
    // parent: the host window (an X11 Window id on Linux, an HWND on Windows).
    // The base opens nothing and answers false.
    virtual bool open(void* parent)
    {
        systemWindow_ = parent;
        return false;
    }
    virtual void close() { systemWindow_ = nullptr; }
    virtual bool isOpen() const { return systemWindow_ != nullptr; }
    virtual void idle() {}

    // Window thread: a key the host took from its own window and forwards
    // (effEditKeyDown/Up). character is the ASCII character or 0, virtualKey
    // the interface's virtual key number or 0, modifiers its modifier bits.
    // True when the editor used the key; otherwise the host acts on it.
    virtual bool keyDown(VstInt32 /*character*/, VstInt32 /*virtualKey*/, VstInt32 /*modifiers*/)
    {
        return false;
    }
    virtual bool keyUp(VstInt32 /*character*/, VstInt32 /*virtualKey*/, VstInt32 /*modifiers*/)
    {
        return false;
    }

  protected:
    AudioEffect* effect_;
    void* systemWindow_ = nullptr;
    ERect rect_{};
};
