// The effect object the host sees: identity, channel layouts, pins,
// capabilities and parameter properties; it owns the engine, the parameter
// door and the MIDI input and ties them to the host and the preset system.
#pragma once

#include "editor/RotaryEditorFeed.h"
#include "engine/RotaryEngine.h"
#include "parameters/ParameterHost.h"
#include "parameters/ParameterMapping.h"
#include "parameters/ParameterTable.h"
#include "plugin/BlockProcessing.h"
#include "plugin/MidiInput.h"
#include "presets/CPresetSystemEffect.h"
#include "resources/ProductVersion.h"

#include <atomic>

class CPresetSystemEditor;

class RotaryEffect : public CPresetSystemEffect,
                     private param::ParameterHost,
                     private MidiParameterHost,
                     private RotaryEditorFeed
{
  public:
    static constexpr VstInt32 kUniqueId = fourCharCode('Z', 't', '7', 'k');
    static constexpr VstInt32 kVendorVersion = product::kVendorVersion;
    static constexpr int kNumPins = 2;

    // Control thread (the entry).
    explicit RotaryEffect(audioMasterCallback audioMaster);
    // Closes an open editor window while the engine it animates from still
    // exists.
    ~RotaryEffect() override;

    // Control thread. Both only raise flags; the work happens inside the
    // next process calls, behind the update fade.
    void suspend() override;
    void resume() override;
    // Control thread. The engine takes the rate at its next suspend
    // preparation or full reset (it never asks the host from the audio thread).
    void setSampleRate(float newSampleRate) override;

    // Audio thread. Any block length from 0 up, also above the announced
    // block size; a negative count counts as 0; with a missing buffer array
    // (or left channel) only the block-start and block-end work is done.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    // Audio thread, before the block: the modulation wheel and the sustain
    // pedal move Lever. -1 for a missing list.
    VstInt32 processEvents(VstEvents* events) override;

    // Any thread: the single parameter door. Indices 0..119 are limited to
    // 0..1; NaN and infinities are ignored; other indices only reach the
    // editor.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    // setParameter, then the host's automation callback, for the 36 host
    // parameters only: hosts know no other index.
    void setParameterAutomated(VstInt32 index, float value) override;

    // Control thread: value text and unit, from the engine values.
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;

    // Control thread: parameter texts and properties.
    void getParameterName(VstInt32 index, char* text) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;

    // Control thread: channel layout.
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* inputArrangement,
                               VstSpeakerArrangement* outputArrangement) override;
    VstInt32 getNumMidiInputChannels() override { return 1; }

    // Control thread: identity.
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
    VstInt32 canDo(char* text) override;

    // Presets store and load host parameters only.
    bool isExcludedFromSave(VstInt32 index) const override;
    bool isExcludedFromLoad(VstInt32 index) const override;
    // Control thread (construction): the factory bank into the preset memory.
    void loadFactoryPresets() override;

    // Read by the block processing (audio thread).
    bool isInputStereo() const { return inputStereo_.load(std::memory_order_relaxed); }
    bool isOutputStereo() const { return outputStereo_.load(std::memory_order_relaxed); }

    // For the editor's idle timer (any thread) and tests.
    const RotaryEngine& rotaryEngine() const { return engine_; }
    const param::ParameterMapping& parameterMapping() const { return mapping_; }
    const MidiInput& midiInput() const { return midi_; }
    // Audio-thread read-back of the Bypass blend (tests).
    double bypassMix() const { return bypass_.mix; }

    // Any thread: the editor object with the preset bar, made by the
    // constructor and kept for the effect's life (null once released).
    CPresetSystemEditor* getPresetEditor() const { return presetEditor_; }
    void setEditor(AEffEditor* newEditor) override;

    // The preset system's loading flag, also as the door asks it (public as
    // in the preset system).
    bool isLoadingPreset() const override;

  private:
    // ParameterHost: what the door asks of the effect.
    void automate(int index, float value) override;
    void storeInCurrentPreset(int index, float value) override;
    void storeInAllPresets(int index, float value) override;
    void notifyEditor(int index, float value) override;

    // MidiParameterHost.
    float readParameter(VstInt32 index) override;
    void automateParameter(VstInt32 index, float value) override;
    int midiChannelSetting() const override;
    void lightModIndicator() override;

    // RotaryEditorFeed: what the editor's idle animates from.
    double hornPhase() const override { return engine_.hornPhase(); }
    double drumPhase() const override { return engine_.drumPhase(); }
    bool ampOnly() const override { return engine_.ampOnly(); }
    float modIndicator() const override { return engine_.modIndicator(); }
    float sustainIndicator() const override { return static_cast<float>(midi_.sustainIndicator()); }

    template <typename Sample>
    void process(Sample** inputs, Sample** outputs, VstInt32 sampleFrames) noexcept;
    bool fillPin(VstInt32 index, VstPinProperties* properties, const char* direction);

    std::atomic<bool> inputStereo_{true};
    std::atomic<bool> outputStereo_{true};

    // The door is declared before the engine so that the engine receives it
    // as its EngineHost once it exists; neither calls the other while being
    // built, and the door only keeps the engine's address.
    param::ParameterMapping mapping_{*this, &engine_};
    RotaryEngine engine_{&mapping_};
    MidiInput midi_;

    // Handed to the editor's value-text callbacks as their user data. Only
    // its being non-null counts (the texts compute from the value alone):
    // the callbacks keep the design's signature, and a display shows
    // nothing until the effect has handed this over. The value is never read.
    double displayUserData_ = 1.0;

    // The registered editor as the preset bar's, for notifyEditor.
    CPresetSystemEditor* presetEditor_ = nullptr;

    // Audio thread only.
    BypassBlend bypass_;
    // Raised by resume, taken at the next block start: the blend then starts
    // at its target (a plug-in resumed while bypassed starts dry).
    std::atomic<bool> snapBypass_{false};
};
