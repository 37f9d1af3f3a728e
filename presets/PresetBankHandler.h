#pragma once

#include "vst/VstRecords.h"

#include <cstddef>
#include <cstdint>

// What the preset system asks of the object that reads and writes its
// blocks: the bank's and a preset's block writers and readers, the name
// display and the start-up load. The effect's chunk calls and the settings
// store reach them through this interface, so that presets/ knows no
// window; the preset bar's editor (editor/presetbar/CPresetSystemEditor)
// implements it, and a derived effect registers it as its editor.
//
// Control thread, except showPresetName (any thread).
class PresetBankHandler
{
  public:
    virtual ~PresetBankHandler() = default;

    // Writers allocate the block (release it with freeBlock) and answer its
    // size; 0 and nothing allocated on failure.
    virtual VstInt32 writeBankBlock(std::uint8_t** out) = 0;
    virtual VstInt32 writePresetBlock(std::uint8_t** out) = 0;
    static void freeBlock(std::uint8_t* block) { delete[] block; }

    // block/data and size are exactly the bytes given (a block from its
    // identifier word; legacy data from just after the 5-byte prefix);
    // swapped comes from the byte-order decision. True when loaded and the
    // target slot selected.
    virtual bool readBankBlock(const std::uint8_t* block, std::size_t size, bool swapped) = 0;
    virtual bool readPresetBlock(const std::uint8_t* block, std::size_t size, bool swapped) = 0;
    virtual bool readLegacyBank(const std::uint8_t* data, std::size_t size, bool swapped,
                                int presetCount, int floatsPerPreset) = 0;
    virtual bool readLegacyPreset(const std::uint8_t* data, std::size_t size, bool swapped,
                                  int floatCount) = 0;

    // The name field and the current menu entry will show text (its first
    // 24 bytes of whole characters).
    virtual void showPresetName(const char* text) = 0;
    // Once per instance at start-up: the stored default bank and preset,
    // and the stored file locations.
    virtual void loadStartupState() = 0;
};
