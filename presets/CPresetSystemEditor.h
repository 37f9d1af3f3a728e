#pragma once

#include "vst/AEffEditor.h"

#include <cstddef>
#include <cstdint>

class CPresetSystemEffect;

// The preset system's half of the editor object: the preset-block writers
// and readers, and the preset bar they keep informed. The object lives as
// long as the effect; the bar's window part exists only while the editor is
// open, and until it exists the hooks below only let the memory change.
//
// Readers validate everything into a scratch copy first and change the bank
// only when the whole load is good: on any fault they answer false and the
// bank, the selection and the bar stay as they were.
class CPresetSystemEditor : public AEffEditor
{
  public:
    // Control thread (the effect's constructor).
    explicit CPresetSystemEditor(CPresetSystemEffect* effect);
    ~CPresetSystemEditor() override = default;

    // Window thread. There is no window yet: opening fails, cleanly.
    bool open(void* parent) override;

    // Any thread: a setting changed; the control with that tag follows it
    // while the window is open.
    virtual void setParameter(VstInt32 index, float value);

    // Control thread: the preset bar's name field and current menu entry.
    virtual void showPresetName(const char* text);
    // showPresetName, then the effect's setPresetName.
    virtual void applyPresetName(const char* text);
    // The stored default bank and preset, once per instance at start-up.
    virtual void loadStartupState();

    // Control thread. Writers allocate the block (release it with freeBlock)
    // and answer its size; 0 and nothing allocated on failure.
    virtual VstInt32 writeBankBlock(std::uint8_t** out);
    virtual VstInt32 writePresetBlock(std::uint8_t** out);
    static void freeBlock(std::uint8_t* block) { delete[] block; }

    // Control thread. block/data and size are exactly the bytes given (a
    // block from its identifier word; legacy data from just after the 5-byte
    // prefix); swapped comes from the byte-order decision. True when loaded
    // and the target slot selected.
    virtual bool readBankBlock(const std::uint8_t* block, std::size_t size, bool swapped);
    virtual bool readPresetBlock(const std::uint8_t* block, std::size_t size, bool swapped);
    virtual bool readLegacyBank(const std::uint8_t* data, std::size_t size, bool swapped,
                                int presetCount, int floatsPerPreset);
    virtual bool readLegacyPreset(const std::uint8_t* data, std::size_t size, bool swapped,
                                  int floatCount);

  protected:
    // Preset-bar hooks: a menu entry got a new name; the current entry and
    // the name field show a slot.
    virtual void setMenuEntryName(int slot, const char* name);
    virtual void showCurrentPreset(int slot);

    CPresetSystemEffect* presetEffect;
};
