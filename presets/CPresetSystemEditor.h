#pragma once

#include "gui/AEffGUIEditor.h"
#include "gui/CControlListener.h"
#include "presets/PresetFiles.h"
#include "presets/PresetStore.h"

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
class CPresetSystemEditor : public AEffGUIEditor, public CControlListener
{
  public:
    // Control thread (the effect's constructor).
    explicit CPresetSystemEditor(CPresetSystemEffect* effect);
    // Remembers the file locations in the settings store for the next
    // instance, when they changed.
    ~CPresetSystemEditor() override;

    // Window thread. The derived editor makes the frame first; without one
    // opening fails, cleanly.
    bool open(void* parent) override;
    void close() override;

    // Any thread: a setting changed; the control with that tag follows it
    // while the window is open.
    void setParameter(VstInt32 index, float value) override;

    // Window thread: a control of the window changed its value.
    void valueChanged(CControl* control) override;

    // Control thread: the preset bar's name field and current menu entry.
    virtual void showPresetName(const char* text);
    // showPresetName, then the effect's setPresetName.
    virtual void applyPresetName(const char* text);
    // Once per instance at start-up: the stored default bank (else the bank
    // stays as it is), slot 0 selected, the stored default preset into it,
    // and the stored file locations.
    virtual void loadStartupState();

    // Control thread: preset and bank files. The four selector steps ask
    // for a path (chooseFile) and hand it to the operation that takes one.
    virtual void savePresetFile();
    virtual void saveBankFile();
    virtual void loadPresetFile(bool reversed);
    virtual void loadBankFile(bool reversed);
    // The chosen path becomes the current directory and preset (bank) file
    // name, even when the file then proves unusable; a path over 256
    // characters is refused and changes nothing. True when written or
    // loaded. A preset file goes into the current slot. A bank file that
    // carries our identifier word always ends with slot 0 selected, whatever
    // it names and whether or not it loaded.
    virtual bool savePresetFileTo(const char* path);
    virtual bool saveBankFileTo(const char* path);
    virtual bool loadPresetFileFrom(const char* path, bool reversed);
    virtual bool loadBankFileFrom(const char* path, bool reversed);
    PresetFiles& presetFiles() { return files; }

    // Control thread: the per-user settings store. A stored bank or preset
    // is judged like a file of the same kind; loads that fail change
    // nothing, stores that fail keep the previous value.
    virtual bool storeDefaultBank();
    virtual bool clearDefaultBank();
    virtual bool loadDefaultBank();
    virtual bool storeDefaultPreset();
    virtual bool clearDefaultPreset();
    virtual bool loadDefaultPreset();
    virtual bool storeMemoA();
    virtual bool storeMemoB();
    // Into the current slot, which is then selected.
    virtual bool recallMemoA();
    virtual bool recallMemoB();
    virtual void saveFileLocations();
    virtual void loadFileLocations();
    PresetStore& presetStore() { return store; }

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
    // Asks the user for a file; path receives it (terminated, within
    // capacity). False when cancelled or when no selector can be shown, as
    // here, without a window.
    virtual bool chooseFile(const FileRequest& request, char* path, std::size_t capacity);

    CPresetSystemEffect* presetEffect;

  private:
    PresetFiles files;
    PresetStore store;
};
