#pragma once

#include "editor/binding/AEffGUIEditor.h"
#include "editor/presetbar/PresetBarLayout.h"
#include "editor/presetbar/PresetBarReports.h"
#include "gui/CControlListener.h"
#include "platform/DocumentOpener.h"
#include "presets/PresetBankHandler.h"
#include "presets/PresetFiles.h"
#include "presets/PresetStore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CNewFileSelector;
class COptionMenu;
class CPresetSystemEffect;
class CZylTextEdit;

// The preset system's half of the editor object: the preset-block writers
// and readers, and the preset bar they keep informed. The object lives as
// long as the effect; the bar's window part exists only while the editor is
// open, and until it exists the hooks below only let the memory change.
//
// Readers validate everything into a scratch copy first and change the bank
// only when the whole load is good: on any fault they answer false and the
// bank, the selection and the bar stay as they were.
//
// The bar's controls are touched on the window thread only. Whatever
// reaches the bar from elsewhere (the readers' name reports, the host's
// setProgramName) is recorded and shown on the next idle; the bar's own
// actions show their result before they return.
class CPresetSystemEditor : public AEffGUIEditor, public CControlListener, public PresetBankHandler
{
  public:
    // Control thread (the effect's constructor).
    explicit CPresetSystemEditor(CPresetSystemEffect* effect);
    // Remembers the file locations in the settings store for the next
    // instance, when they changed.
    ~CPresetSystemEditor() override;

    // Window thread. The derived editor makes the frame first and calls
    // this after its own controls, so that the bar lies on top; without a
    // frame or an effect opening fails and builds nothing. The bar starts
    // from the current names and slot.
    bool open(void* parent) override;
    // Drops a file selector that is still up: its choice is never acted on.
    void close() override;
    // Window thread: recorded name reports reach the bar, then the frame
    // draws.
    void idle() override;

    // Any thread: a setting changed; the control with that tag follows it
    // while the window is open.
    void setParameter(VstInt32 index, float value) override;

    // Window thread: a control of the window changed its value; acts on
    // the preset bar's tags and ignores the others.
    void valueChanged(CControl* control) override;

    // Any thread: the name field and the current menu entry will show text
    // (its first 24 bytes of whole characters).
    void showPresetName(const char* text) override;
    // showPresetName, then the effect's setPresetName (the slot keeps 23
    // bytes of whole characters).
    virtual void applyPresetName(const char* text);
    // Once per instance at start-up: the stored default bank (else the bank
    // stays as it is), slot 0 selected, the stored default preset into it,
    // and the stored file locations.
    void loadStartupState() override;

    // Window thread: preset and bank files. The four selector steps show a
    // file selector (chooseFile) and return; the chosen path reaches the
    // operation that takes one from a later idle. Nothing happens without a
    // window or while another selector is up.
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
    PresetFiles& presetFiles() { return files_; }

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
    PresetStore& presetStore() { return store_; }

    // Window thread: opens the document stored as "ManualPath"; a missing
    // path or a failure is told in a message.
    virtual void openManual();

    // Window thread, while open (null otherwise): the bar control with this
    // tag (149..168).
    CControl* barControl(std::int32_t tag) const;
    // Window thread: the program that shows file selectors (a script in
    // tests); empty for the desktop's own.
    void setFileDialogProgram(const char* program) { dialogProgram_ = program ? program : ""; }
    bool isFileDialogUp() const { return fileDialog_ != nullptr; }

    // Control thread. Writers allocate the block (release it with freeBlock)
    // and answer its size; 0 and nothing allocated on failure.
    VstInt32 writeBankBlock(std::uint8_t** out) override;
    VstInt32 writePresetBlock(std::uint8_t** out) override;

    // Control thread. block/data and size are exactly the bytes given (a
    // block from its identifier word; legacy data from just after the 5-byte
    // prefix); swapped comes from the byte-order decision. True when loaded
    // and the target slot selected.
    bool readBankBlock(const std::uint8_t* block, std::size_t size, bool swapped) override;
    bool readPresetBlock(const std::uint8_t* block, std::size_t size, bool swapped) override;
    bool readLegacyBank(const std::uint8_t* data, std::size_t size, bool swapped, int presetCount,
                        int floatsPerPreset) override;
    bool readLegacyPreset(const std::uint8_t* data, std::size_t size, bool swapped,
                          int floatCount) override;

  protected:
    // What the file chosen in a selector is for.
    enum class FileAction
    {
        SavePreset,
        SaveBank,
        LoadPreset,
        LoadBank,
    };

    // Any thread: preset-bar reports of the readers. A menu entry got a new
    // name; the current entry and the name field show a slot.
    virtual void setMenuEntryName(int slot, const char* name);
    virtual void showCurrentPreset(int slot);
    // Window thread: shows the selector for request without waiting; its
    // choice goes to fileChosen from the frame's idle. False when nothing
    // was shown (no window, a selector already up, no dialog program).
    virtual bool chooseFile(const FileRequest& request, FileAction action, bool reversed);
    // Window thread: the end of a selector; path is null when cancelled.
    void fileChosen(FileAction action, bool reversed, const char* path);
    // Window thread: the manual's ways out, replaced by tests.
    virtual DocumentOpener::Result openDocument(const char* path);
    virtual void showMessage(const char* text, const char* title);
    // Window thread: moves the bar's controls to what was reported.
    void applyBarReports();

    CPresetSystemEffect* presetEffect_;

  private:
    static constexpr std::size_t kBarControls =
        static_cast<std::size_t>(presetbar::kLastTag - presetbar::kFirstTag + 1);

    void buildBar();
    void clearBarReferences();
    void renameFromField(CControl* field);
    void stepPreset(float direction);
    void choosePreset(int slot);
    // Stores text as the current slot's name, cut to whole characters.
    void storeCurrentName(const char* text);
    void holdFileButton(FileAction action, bool held);
    void dropFileDialog();
    void* messageOwner() const;

    PresetFiles files_;
    PresetStore store_;
    PresetBarReports reports_;

    // Control references, set by open, null while closed.
    std::array<CControl*, kBarControls> barControls_{};
    CZylTextEdit* nameField_ = nullptr;
    COptionMenu* presetMenu_ = nullptr;

    // The selector that is up (a reference held), and what it is for.
    CNewFileSelector* fileDialog_ = nullptr;
    FileAction pendingAction_ = FileAction::LoadPreset;
    std::string dialogProgram_;
};
