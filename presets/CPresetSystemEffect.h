#pragma once

#include "presets/PresetBlock.h"
#include "presets/PresetMemory.h"
#include "vst/AudioEffectX.h"

#include <atomic>
#include <cstdint>
#include <memory>

class PresetBankHandler;

// The preset system's half of the effect: a bank of 32 presets inside the
// plug-in, one of them current (the live host parameters mirror it), and the
// whole bank as one opaque chunk for the host's project. The host sees a
// single program; the presets are chosen from the editor's preset bar.
//
// The block readers and writers live on the editor object (which exists for
// the effect's whole life, window or not); a derived effect registers an
// editor that is a PresetBankHandler, without one the chunk calls answer
// "nothing".
class CPresetSystemEffect : public AudioEffectX
{
  public:
    static constexpr VstInt32 kNumPrograms = 1;
    static constexpr VstInt32 kNumParams = kPresetValueCount;

    // Control thread (the entry).
    explicit CPresetSystemEffect(audioMasterCallback audioMaster);
    // Releases the editor first, so that its teardown still finds the
    // preset system whole.
    ~CPresetSystemEffect() override;

    // Any thread. Host parameters 0..35 go into the current slot; a derived
    // effect skips this while the loading flag is set.
    void setParameter(VstInt32 index, float value) override;
    // The current slot's value for 0..35, -1 for any other index.
    float getParameter(VstInt32 index) override;

    // Control thread: the host's single program.
    VstInt32 getProgram() override { return 0; }
    void setProgram(VstInt32) override {}
    // Stores at most 24 bytes by the name rule and shows them in the editor;
    // no host refresh.
    void setProgramName(char* name) override;
    // 24 name bytes of the current slot and a terminator (25 bytes).
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

    // Control thread. Always the whole bank, whatever isPreset says.
    VstInt32 getChunk(void** data, bool isPreset = false) override;
    // 0 when loaded; -1 when rejected, and then nothing changed, nothing was
    // selected and the host heard nothing. The host's bytes are only read.
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) override;

    void setEditor(AEffEditor* newEditor) override;

    // Control thread: the preset system's own operations.
    virtual int getCurrentPreset();
    // Applies slot index to the live parameters with the loading flag set,
    // then tells the host (display update, an edit gesture on parameter 0).
    // Indices outside 0..31 are ignored.
    virtual void selectPreset(int index);
    // Stores name (null: keeps the name) and refreshes the host's display.
    virtual void setPresetName(const char* name);
    // The identifier word of every block and chunk: the effect's unique ID.
    virtual VstInt32 getBlockId();
    virtual void resetPresetToTemplate(int index);
    // Parameters (0..35) that blocks leave out, and that legacy forms skip.
    virtual bool isExcludedFromSave(VstInt32 paramIndex) const = 0;
    virtual bool isExcludedFromLoad(VstInt32 paramIndex) const = 0;
    // The template becomes a copy of slot 0; the editor may then load the
    // stored default bank and preset.
    virtual void initPresetSystem();
    virtual void loadFactoryPresets() {}

    // Access for the editor's readers and writers and the derived effect.
    PresetMemory& presetMemory() { return memory_; }
    const PresetSlot& templatePreset() const { return templateSlot_; }
    bool isLoadingPreset() const { return loading_.load(std::memory_order_relaxed); }
    PresetBankHandler* bankHandler() const { return bankHandler_; }
    PresetBlock::ParamMask savedParameters() const;
    PresetBlock::ParamMask loadableParameters() const;

  private:
    bool loadLegacyChunk(std::span<const std::uint8_t> chunk, bool swapped);

    PresetMemory memory_;
    PresetSlot templateSlot_{};
    std::atomic<int> currentPreset_{0}; // read by setParameter on any thread
    std::atomic<bool> loading_{false};
    std::unique_ptr<std::uint8_t[]> chunkBuffer_; // what the last getChunk handed out
    PresetBankHandler* bankHandler_ = nullptr;
};
