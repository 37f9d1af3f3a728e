#pragma once

// A stand-in for the plug-in's effect around a RotaryEditor: the preset
// memory of the real preset system, a parameter door that passes every
// change on to the editor as the real one does, a host that records its
// automation callbacks, and settable animation sources.

#include "editor/RotaryEditor.h"
#include "editor/RotaryEditorFeed.h"
#include "presets/CPresetSystemEffect.h"

#include <map>
#include <utility>
#include <vector>

namespace editortest
{

struct Automated
{
    VstInt32 index;
    float value;
};

class FakeEffect : public CPresetSystemEffect, public RotaryEditorFeed
{
  public:
    // make builds the editor (a RotaryEditor whose outside ways a test
    // replaces); null for the plain one.
    using MakeEditor = RotaryEditor* (*)(FakeEffect* effect);

    explicit FakeEffect(MakeEditor make = nullptr) : CPresetSystemEffect(&FakeEffect::hostCallback)
    {
        recorders()[&cEffect_] = this;
        rotaryEditor = make != nullptr ? make(this) : new RotaryEditor(this, this);
        setEditor(rotaryEditor);
        rotaryEditor->setDisplayUserData(&displayUserData);
        enableHostNotifications(); // as the entry does once the host has the effect
    }
    ~FakeEffect() override
    {
        if (editor_ != nullptr) editor_->close();
        recorders().erase(&cEffect_);
    }

    // The door: stores host parameters in the current preset, then tells
    // the editor about every index.
    void setParameter(VstInt32 index, float value) override
    {
        CPresetSystemEffect::setParameter(index, value);
        if (rotaryEditor != nullptr) rotaryEditor->setParameter(index, value);
    }
    // Indices without a stored value read 0, as in the plug-in.
    float getParameter(VstInt32 index) override
    {
        const float v = CPresetSystemEffect::getParameter(index);
        return v < 0.0f ? 0.0f : v;
    }
    bool isExcludedFromSave(VstInt32 index) const override { return index < 0 || index >= 36; }
    bool isExcludedFromLoad(VstInt32 index) const override { return index < 0 || index >= 36; }

    double hornPhase() const override { return horn; }
    double drumPhase() const override { return drum; }
    bool ampOnly() const override { return speakersBypassed; }
    float modIndicator() const override { return mod; }
    float sustainIndicator() const override { return sustain; }

    RotaryEditor* rotaryEditor = nullptr;
    std::vector<Automated> automated;
    double horn = 0.0;
    double drum = 0.0;
    bool speakersBypassed = false;
    float mod = 0.0f;
    float sustain = 0.0f;
    double displayUserData = 1.0;

  private:
    static std::map<const AEffect*, FakeEffect*>& recorders()
    {
        static std::map<const AEffect*, FakeEffect*> table;
        return table;
    }
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr,
                                  void*, float opt)
    {
        if (opcode == audioMasterVersion) return 2400;
        auto found = recorders().find(effect);
        if (opcode == audioMasterAutomate && found != recorders().end())
            found->second->automated.push_back({index, opt});
        return 0;
    }
};

} // namespace editortest
