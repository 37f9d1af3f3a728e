/*
 * Implements the editor side of the preset system. On open it builds the preset bar's controls and
 * routes their value changes by tag to preset stepping, renaming, file selectors, settings-store
 * defaults and memos, and the manual. Name and selection changes are first recorded in reports_,
 * then moved onto the bar by applyBarReports, either from idle or right after a bar action. File
 * operations use one asynchronous selector; its callback copies the chosen path, drops the
 * selector, and then saves or loads. Block writers serialise the preset memory using the effect's
 * saved-parameter mask, while readers fill a scratch copy and change memory only after it reads
 * successfully.
 */
#include "editor/presetbar/CPresetSystemEditor.h"

#include "editor/presetbar/CPSKickButton.h"
#include "editor/presetbar/CPSRockerSwitch.h"
#include "editor/presetbar/CSaveLoadButton.h"
#include "editor/presetbar/CZylTextEdit.h"
#include "gui/CBitmap.h"
#include "gui/CFileExtension.h"
#include "gui/CFrame.h"
#include "gui/CNewFileSelector.h"
#include "gui/COptionMenu.h"
#include "gui/DesktopMessages.h"
#include "presets/CPresetSystemEffect.h"
#include "presets/PresetDataReader.h"
#include "presets/Utf8Text.h"
#include "resources/EditorArtwork.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{
using namespace presetbar;

// The manual's path is read into a buffer of this many characters; a longer
// stored path counts as missing.
constexpr std::size_t kManualPathChars = 1024;

// A double-click on BANK or PRESET sends 1, a Control+double-click 0.5.
constexpr float kStoreThreshold = 0.75f;
// A plain right-click on a load arrow sends 0.5: load in reversed byte order.
constexpr float kReversedLoadValue = 0.5f;

// Holds the build's own reference on a bitmap; the controls keep theirs.
class BuildBitmap
{
  public:
    explicit BuildBitmap(int id) : bitmap_(new CBitmap(id)) {}
    // Releases the reference taken by new at construction when the build scope ends, so after
    // buildBar only the references held elsewhere keep each bitmap alive.
    ~BuildBitmap() { bitmap_->forget(); }
    BuildBitmap(const BuildBitmap&) = delete;
    BuildBitmap& operator=(const BuildBitmap&) = delete;
    CBitmap* get() const { return bitmap_; }
    // The height of one of frames frames stacked in the bitmap, in whole
    // pixels.
    CCoord frameHeight(int32_t frames) const
    {
        // Integer division drops any remainder: a 107-pixel strip of 5 frames gives frames 21
        // pixels high, just as a 105-pixel strip does.
        return static_cast<CCoord>(static_cast<int32_t>(bitmap_->getHeight()) / frames);
    }

  private:
    CBitmap* bitmap_;
};

// Maps a file action to the button that started it, e.g. saving false and bank true gives
// kLoadBankTag.
int32_t fileButtonTag(bool saving, bool bank)
{
    if (bank) return saving ? kSaveBankTag : kLoadBankTag;
    return saving ? kSavePresetTag : kLoadPresetTag;
}
} // namespace

CPresetSystemEditor::CPresetSystemEditor(CPresetSystemEffect* owner)
    : AEffGUIEditor(owner), presetEffect_(owner)
{
    // The toolkit owns no pictures: every bitmap of the bar and the panel
    // comes from the editor's artwork.
    setEmbeddedPngs(kEditorArtwork);
}

CPresetSystemEditor::~CPresetSystemEditor()
{
    // A derived editor closes its window first; should a selector still be
    // up, its choice must never reach this object.
    dropFileDialog();
    // Runs after the selector is dropped, so a pending choice cannot change the locations while
    // they are being saved.
    store_.saveLocationsIfChanged(files_.locations());
}

bool CPresetSystemEditor::open(void* parent)
{
    // Checked before the base open so that a failed open leaves nothing half built.
    if (frame_ == nullptr || presetEffect_ == nullptr) return false;
    AEffGUIEditor::open(parent);
    // The bar is built after the base open, so its views are added after any the derived editor
    // added, which places the bar on top.
    buildBar();
    return true;
}

void CPresetSystemEditor::close()
{
    // Dropped first so the selector's callback can never run against a closing editor.
    dropFileDialog();
    // The references point at views the frame holds, so they are cleared before the base close
    // tears the frame down.
    clearBarReferences();
    AEffGUIEditor::close();
}

void CPresetSystemEditor::idle()
{
    if (frame_ == nullptr) return;
    // Reports are applied before the base idle, so the frame draws the new names and selection in
    // this same idle.
    applyBarReports();
    AEffGUIEditor::idle();
}

void CPresetSystemEditor::setParameter(VstInt32, float) {}

void CPresetSystemEditor::clearBarReferences()
{
    // With every slot null, barControl answers null while closed, which the casts in openManual
    // and holdFileButton rely on.
    barControls_.fill(nullptr);
    nameField_ = nullptr;
    presetMenu_ = nullptr;
}

CControl* CPresetSystemEditor::barControl(int32_t tag) const
{
    // Tags outside kFirstTag..kLastTag answer null; kFirstTag maps to index 0 and kLastTag to
    // kBarControls - 1.
    if (tag < kFirstTag || tag > kLastTag) return nullptr;
    return barControls_[static_cast<std::size_t>(tag - kFirstTag)];
}

void CPresetSystemEditor::buildBar()
{
    // Drops any references left from an earlier open before new ones are stored.
    clearBarReferences();
    // Reports made before now are stale once the bar reads the state itself.
    reports_.discard();
    PresetMemory& memory = presetEffect_->presetMemory();
    const int current = presetEffect_->getCurrentPreset();
    auto remember = [this](CControl* control)
    {
        // Relies on every control built here having a tag in kFirstTag..kLastTag; the frame gets
        // the view and barControls_ keeps only a plain pointer to it.
        barControls_[static_cast<std::size_t>(control->getTag() - kFirstTag)] = control;
        frame_->addView(control);
    };

    // The panel background is the back picture for both the name field and the menu; each
    // control's back offset is its own top-left corner, so each shows the slice of the panel under
    // it.
    const BuildBitmap art(kBackgroundBitmap);
    {
        // The field is as high as its font plus 2 pixels above and below,
        // centred on the strip's row.
        const CCoord centre = (kNameFieldRow.top + kNameFieldRow.bottom) / 2;
        // Example: a 12-point font on a row from 10 to 30 gives centre 20 and half 8, so the field
        // spans 12..28.
        const CCoord half = kNormalFontSmall->getSize() / 2 + 2;
        const CRect fieldRect(kNameFieldRow.left, centre - half, kNameFieldRow.right,
                              centre + half);
        auto* field =
            new CZylTextEdit(fieldRect, this, kNameFieldTag, memory.name(current), art.get(), 0);
        field->setBackOffset(CPoint(fieldRect.left, fieldRect.top));
        field->setBackColor(kNameFieldBack);
        field->setFont(kNormalFontSmall);
        field->setFontColor(kNameFieldInk);
        field->setFrameColor(kNameFieldInk);
        field->setHoriAlign(kCenterText);
        // Kept so applyBarReports can set the field's text without a lookup by tag.
        nameField_ = field;
        remember(field);
    }
    {
        auto* menu = new COptionMenu(kMenuRect, this, kMenuTag, art.get(), nullptr, 0);
        menu->setBackOffset(CPoint(kMenuRect.left, kMenuRect.top));
        menu->setNbItemsPerColumn(kMenuItemsPerColumn);
        // Only the panel art shows; a click opens the list with a check mark.
        menu->setStyle(kPopupStyle | kCheckStyle | kNoTextStyle | kNoDrawStyle);
        // Each entry's index equals its slot, which choosePreset and applyBarReports use to
        // address entries.
        for (int slot = 0; slot < kPresetCount; ++slot)
            menu->addEntry(memory.name(slot), slot);
        menu->setCurrent(current);
        presetMenu_ = menu;
        remember(menu);
    }
    {
        // Scoped to this block, so the build's reference to the rocker strip is released as soon
        // as the rocker exists.
        const BuildBitmap strip(kRocker.bitmap);
        remember(new CPSRockerSwitch(kRocker.rect, this, kRocker.tag,
                                     strip.frameHeight(kRocker.frames), strip.get(), CPoint(),
                                     kHorizontal));
    }
    for (const ButtonSpec& button : kButtons)
    {
        const StripSpec& place = button.strip;
        const BuildBitmap strip(place.bitmap);
        const CCoord height = strip.frameHeight(place.frames);
        // SaveLoad kinds become CSaveLoadButton and every other kind CPSKickButton; holdFileButton
        // and openManual cast the controls on exactly this assumption.
        if (button.kind == ButtonKind::SaveLoad)
            remember(new CSaveLoadButton(place.rect, this, place.tag, height, strip.get()));
        else
            remember(new CPSKickButton(place.rect, this, place.tag, height, strip.get(), CPoint(),
                                       button.kind == ButtonKind::DoubleClickKick));
    }
}

void CPresetSystemEditor::valueChanged(CControl* control)
{
    // A null control is ignored and no reports are applied.
    if (control == nullptr) return;
    const int32_t tag = control->getTag();
    const float v = control->getValue();
    switch (tag)
    {
    case kNameFieldTag:
        renameFromField(control);
        break;
    case kRockerTag:
        // The rocker sends -1 or +1 on press and 0 on release, and stepPreset ignores 0.
        stepPreset(v);
        break;
    case kLoadBankTag:
        // Exact equality: only the value a plain right-click sends loads in reversed byte order;
        // any other value loads in normal order.
        loadBankFile(v == kReversedLoadValue);
        break;
    case kSaveBankTag:
        saveBankFile();
        break;
    case kLoadPresetTag:
        loadPresetFile(v == kReversedLoadValue);
        break;
    case kSavePresetTag:
        savePresetFile();
        break;
    case kMenuTag:
        // Adding 0.5 rounds the menu's float value to the nearest index, e.g. 2.9999 becomes slot
        // 3.
        choosePreset(static_cast<int>(v + 0.5f));
        break;
    case kBankLabelTag:
        // A double-click (value 1) stores the default and a Control+double-click (0.5) clears it,
        // because 0.5 is below the threshold.
        if (v >= kStoreThreshold)
            storeDefaultBank();
        else
            clearDefaultBank();
        break;
    case kPresetLabelTag:
        if (v >= kStoreThreshold)
            storeDefaultPreset();
        else
            clearDefaultPreset();
        break;
    case kStoreATag:
        storeMemoA();
        break;
    case kStoreBTag:
        storeMemoB();
        break;
    case kRecallATag:
        recallMemoA();
        break;
    case kRecallBTag:
        recallMemoB();
        break;
    case kManualTag:
        openManual();
        break;
    default:
        // Tags of other controls return here without flushing the recorded reports; those reports
        // wait for the next idle.
        return;
    }
    // The handled action's reports are applied at once, so the bar shows its result before this
    // call returns.
    applyBarReports();
}

void CPresetSystemEditor::renameFromField(CControl* field)
{
    // Checked before the static_cast below: a control carrying this tag that is not a CTextEdit
    // changes nothing.
    if (!field->isTypeOf("CTextEdit")) return;
    PresetBarReports::Text name;
    copyWholeCharacters(name, sizeof name, static_cast<CTextEdit*>(field)->getText(),
                        PresetBarReports::kTextBytes);
    // Goes through the virtual applyPresetName, so a derived editor's override also sees renames
    // typed into the field.
    applyPresetName(name);
}

void CPresetSystemEditor::stepPreset(float direction)
{
    // A direction of 0 is the rocker's silent release and does nothing.
    if (presetEffect_ == nullptr || direction == 0.0f) return;
    int slot = presetEffect_->getCurrentPreset();
    // No wrap at either end: the end slot is selected again.
    slot = direction > 0.0f ? std::min(slot + 1, kPresetCount - 1) : std::max(slot - 1, 0);
    // Reports come first; valueChanged applies them after selectPreset has run.
    showCurrentPreset(slot);
    presetEffect_->selectPreset(slot);
    char name[kPresetNameBytes];
    // setPresetName gets a local copy of the slot's kPresetNameBytes bytes, not a pointer into the
    // preset memory.
    std::memcpy(name, presetEffect_->presetMemory().name(slot), sizeof name);
    presetEffect_->setPresetName(name);
}

void CPresetSystemEditor::choosePreset(int slot)
{
    if (presetEffect_ == nullptr || slot < 0 || slot >= kPresetCount) return;
    // The entry's title may hold a byte more than the slot keeps.
    PresetBarReports::Text title;
    // Uses the menu entry's title while the menu exists and falls back to the slot's stored name
    // otherwise.
    const CMenuItem* entry = presetMenu_ != nullptr ? presetMenu_->getEntry(slot) : nullptr;
    copyWholeCharacters(title, sizeof title,
                        entry != nullptr ? entry->getTitle()
                                         : presetEffect_->presetMemory().name(slot),
                        PresetBarReports::kTextBytes);
    // The current entry is reported before the slot is selected, and the field text only after the
    // name has been stored.
    reports_.reportCurrent(slot);
    presetEffect_->selectPreset(slot);
    storeCurrentName(title);
    reports_.reportFieldText(title);
}

void CPresetSystemEditor::showPresetName(const char* text)
{
    // The entry of the slot that carries the name: the menu's current entry
    // whenever the bar has followed the selection.
    if (presetEffect_ != nullptr) reports_.reportEntryName(presetEffect_->getCurrentPreset(), text);
    reports_.reportFieldText(text);
}

void CPresetSystemEditor::applyPresetName(const char* text)
{
    // The display gets up to 24 bytes, and storeCurrentName then cuts the same text to
    // kPresetNameBytes for the slot.
    showPresetName(text);
    storeCurrentName(text);
}

void CPresetSystemEditor::storeCurrentName(const char* text)
{
    if (presetEffect_ == nullptr) return;
    // The slot keeps 23 bytes; cut here so that no character is split.
    char name[kPresetNameBytes];
    copyWholeCharacters(name, sizeof name, text, kPresetNameBytes);
    presetEffect_->setPresetName(name);
}

void CPresetSystemEditor::loadStartupState()
{
    if (presetEffect_ == nullptr) return;
    // The order matters: the bank loads first, slot 0 is then selected, and the default preset
    // loads into the current slot, which is then slot 0.
    loadDefaultBank();
    presetEffect_->selectPreset(0);
    loadDefaultPreset();
    loadFileLocations();
}

void CPresetSystemEditor::setMenuEntryName(int slot, const char* name)
{
    // Only records the name; the menu entry changes on the window thread when the reports are
    // applied.
    reports_.reportEntryName(slot, name);
}

void CPresetSystemEditor::showCurrentPreset(int slot)
{
    if (presetEffect_ == nullptr || slot < 0 || slot >= kPresetCount) return;
    reports_.reportCurrent(slot);
    // The field shows the slot's stored name, not the menu entry's title.
    reports_.reportFieldText(presetEffect_->presetMemory().name(slot));
}

void CPresetSystemEditor::applyBarReports()
{
    PresetBarReports::Text names[kPresetCount];
    // Bit i of the mask means names[i] holds a new title; e.g. a mask of 0b101 retitles entries 0
    // and 2 only.
    const std::uint32_t named = reports_.takeEntryNames(names);
    // A negative value means no current slot was reported.
    const int current = reports_.takeCurrent();
    PresetBarReports::Text text;
    const bool fieldChanged = reports_.takeFieldText(text);
    // The reports are taken even when no bar exists, so nothing recorded while the editor is
    // closed reaches a later open.
    if (presetMenu_ != nullptr)
    {
        for (int i = 0; i < kPresetCount; ++i)
        {
            if (!(named & (1u << i))) continue;
            if (CMenuItem* entry = presetMenu_->getEntry(i)) entry->setTitle(names[i]);
        }
        if (current >= 0) presetMenu_->setCurrent(current);
        // Marked dirty only when titles changed.
        if (named != 0) presetMenu_->setDirty(true);
    }
    if (fieldChanged && nameField_ != nullptr) nameField_->setText(text);
}

void CPresetSystemEditor::openManual()
{
    // One extra character is kept for the terminator, and zero-initialising makes the path empty
    // when no settings store exists or nothing is read.
    char path[kManualPathChars + 1] = {};
    if (SettingsStore* settings = store_.settings())
        settings->readString(PresetStore::kManualPath, path, sizeof path);
    // An empty path runs nothing: it can only fail.
    const DocumentOpener::Result result =
        path[0] != '\0' ? openDocument(path) : DocumentOpener::Result::Failed;
    // The manual is HTML now, yet the message still names Acrobat Reader:
    // it is the text users and their support notes have always known, kept
    // word for word on purpose.
    if (result == DocumentOpener::Result::NoApplication)
        showMessage("Make sure Acrobat Reader is installed", "Could not open manual file");
    else if (result == DocumentOpener::Result::Failed)
        showMessage("Could not open user manual", "");
    // The message took the mouse: the button never saw its release.
    if (auto* button = static_cast<CPSKickButton*>(barControl(kManualTag)))
    {
        // Clears the press state, the value and the drawing, so the button does not stay down
        // after the message closes.
        button->setPressed(false);
        button->setValue(0.0f);
        button->setDirty(true);
    }
}

DocumentOpener::Result CPresetSystemEditor::openDocument(const char* path)
{
    // A new opener is made for each call and destroyed on return; if none can be made, the result
    // is Failed.
    const std::unique_ptr<DocumentOpener> opener = createDocumentOpener();
    return opener != nullptr ? opener->open(path) : DocumentOpener::Result::Failed;
}

void CPresetSystemEditor::showMessage(const char* text, const char* title)
{
    // If no presenter can be made, the message is skipped without any other sign.
    if (const std::unique_ptr<MessagePresenter> presenter =
            createDesktopMessagePresenter(messageOwner()))
        presenter->show(text, title);
}

void* CPresetSystemEditor::messageOwner() const
{
    // Uses the platform frame's window as the message owner when there is one; otherwise it uses
    // systemWindow_.
    if (frame_ != nullptr)
        if (const IPlatformFrame* platform = frame_->getPlatformFrame())
            return reinterpret_cast<void*>(platform->getWindowId());
    return systemWindow_;
}

bool CPresetSystemEditor::chooseFile(const FileRequest& request, FileAction action, bool reversed)
{
    // Only one selector may be up at a time, so a second request while one is up is refused.
    if (frame_ == nullptr || fileDialog_ != nullptr) return false;
    CNewFileSelector* selector =
        CNewFileSelector::create(frame_, request.forSaving ? CNewFileSelector::kSelectSaveFile
                                                           : CNewFileSelector::kSelectFile);
    selector->setTitle(request.title);
    selector->setInitialDirectory(request.initialFolder);
    const CFileExtension extension(request.description, request.extension);
    // A save gets a default name and extension, while a load gets the extension only as a filter.
    if (request.forSaving)
    {
        selector->setDefaultSaveName(request.defaultName);
        selector->setDefaultExtension(extension);
    }
    else
        selector->addFileExtension(extension);
    if (!dialogProgram_.empty()) selector->setDialogProgram(dialogProgram_);
    // The selector calls back only from the frame's idle, and never once
    // cancelled: close and the destructor cancel it, so this editor is alive
    // and open whenever the callback runs.
    const bool started = selector->run(
        [this, action, reversed](CNewFileSelector* done, bool chosen)
        { fileChosen(action, reversed, chosen ? done->getSelectedFile(0) : nullptr); });
    // When the selector does not start, its reference is released and no state changes: nothing is
    // recorded and no button is held.
    if (!started)
    {
        selector->forget();
        return false;
    }
    // Recorded so that dropFileDialog can release this selector and un-hold the same button later.
    fileDialog_ = selector;
    pendingAction_ = action;
    holdFileButton(action, true);
    return true;
}

void CPresetSystemEditor::fileChosen(FileAction action, bool reversed, const char* path)
{
    char chosen[PresetFiles::kChosenPathCapacity];
    // A path that does not fit is refused whole rather than cut.
    const bool fits = path != nullptr && std::strlen(path) < sizeof chosen;
    // Copied before dropFileDialog, because the path comes from the selector that dropFileDialog
    // releases.
    if (fits) std::strcpy(chosen, path);
    dropFileDialog();
    // A cancelled selector (null path), a path that is too long, or an empty path all end here
    // with nothing done.
    if (!fits || chosen[0] == '\0') return;
    switch (action)
    {
    case FileAction::SavePreset:
        // Saves return at once, since they change no preset state that needs reports or a redraw.
        savePresetFileTo(chosen);
        return;
    case FileAction::SaveBank:
        saveBankFileTo(chosen);
        return;
    case FileAction::LoadPreset:
        loadPresetFileFrom(chosen, reversed);
        break;
    case FileAction::LoadBank:
        loadBankFileFrom(chosen, reversed);
        break;
    }
    applyBarReports();
    // A load can change any slot's values and names, so the whole frame is redrawn.
    if (frame_ != nullptr) frame_->invalid();
}

void CPresetSystemEditor::holdFileButton(FileAction action, bool held)
{
    const bool saving = action == FileAction::SavePreset || action == FileAction::SaveBank;
    const bool bank = action == FileAction::SaveBank || action == FileAction::LoadBank;
    if (CControl* control = barControl(fileButtonTag(saving, bank)))
        static_cast<CSaveLoadButton*>(control)->setHeld(held);
}

void CPresetSystemEditor::dropFileDialog()
{
    // Does nothing when no selector is up, so both close and the destructor can call it.
    if (fileDialog_ == nullptr) return;
    holdFileButton(pendingAction_, false);
    CNewFileSelector* selector = fileDialog_;
    // The member is cleared before cancel, so isFileDialogUp is already false while the selector
    // is being cancelled.
    fileDialog_ = nullptr;
    selector->cancel();
    selector->forget();
}

VstInt32 CPresetSystemEditor::writeBankBlock(std::uint8_t** out)
{
    if (out == nullptr || presetEffect_ == nullptr) return 0;
    const PresetBlock::ParamMask saved = presetEffect_->savedParameters();
    // The block size depends on how many parameters the mask marks as saved.
    const std::size_t size = PresetBlock::bankBlockSize(saved.count());
    // With nothrow, an allocation failure returns 0 and leaves *out untouched.
    auto* block = new (std::nothrow) std::uint8_t[size];
    if (block == nullptr) return 0;
    PresetBank bank;
    // The writer reads a snapshot of the bank rather than the live memory.
    presetEffect_->presetMemory().snapshot(bank);
    PresetBlock::writeBank(block, bank, presetEffect_->getCurrentPreset(),
                           presetEffect_->getBlockId(), saved);
    *out = block;
    return static_cast<VstInt32>(size);
}

VstInt32 CPresetSystemEditor::writePresetBlock(std::uint8_t** out)
{
    if (out == nullptr || presetEffect_ == nullptr) return 0;
    const PresetBlock::ParamMask saved = presetEffect_->savedParameters();
    const std::size_t size = PresetBlock::presetBlockSize(saved.count());
    auto* block = new (std::nothrow) std::uint8_t[size];
    if (block == nullptr) return 0;
    const PresetSlot slot = presetEffect_->presetMemory().slot(presetEffect_->getCurrentPreset());
    PresetBlock::writePreset(block, slot, presetEffect_->getBlockId(), saved);
    *out = block;
    return static_cast<VstInt32>(size);
}

bool CPresetSystemEditor::readBankBlock(const std::uint8_t* block, std::size_t size, bool swapped)
{
    if (block == nullptr || presetEffect_ == nullptr) return false;
    PresetMemory& memory = presetEffect_->presetMemory();
    PresetBank scratch;
    // The scratch copy starts as the current bank; memory changes only at assign, after readBank
    // has succeeded.
    memory.snapshot(scratch);
    int target = 0;
    std::uint32_t named = 0;
    if (!PresetBlock::readBank({block, size}, swapped, presetEffect_->templatePreset(), scratch,
                               target, named))
        return false;
    memory.assign(scratch);
    for (int i = 0; i < kPresetCount; ++i)
        if (named & (1u << i)) setMenuEntryName(i, memory.name(i));
    // The slot the block names is shown on the bar first and then selected.
    showCurrentPreset(target);
    presetEffect_->selectPreset(target);
    return true;
}

bool CPresetSystemEditor::readPresetBlock(const std::uint8_t* block, std::size_t size, bool swapped)
{
    if (block == nullptr || presetEffect_ == nullptr) return false;
    // The target is the slot that was current before the read.
    const int target = presetEffect_->getCurrentPreset();
    PresetSlot scratch;
    bool named = false;
    if (!PresetBlock::readPreset({block, size}, swapped, presetEffect_->templatePreset(), scratch,
                                 named))
        return false;
    PresetMemory& memory = presetEffect_->presetMemory();
    memory.setSlot(target, scratch);
    if (named) setMenuEntryName(target, memory.name(target));
    // Always called, even when the block carried no name: the slot's name reaches the field, the
    // current entry and setPresetName.
    applyPresetName(memory.name(target));
    presetEffect_->selectPreset(target);
    return true;
}

bool CPresetSystemEditor::readLegacyBank(const std::uint8_t* data, std::size_t size, bool swapped,
                                         int presetCount, int floatsPerPreset)
{
    if (data == nullptr || presetEffect_ == nullptr) return false;
    PresetMemory& memory = presetEffect_->presetMemory();
    PresetBank scratch;
    memory.snapshot(scratch);
    if (!PresetBlock::readLegacyBank({data, size}, swapped, presetCount, floatsPerPreset,
                                     presetEffect_->templatePreset(),
                                     presetEffect_->loadableParameters(), scratch))
        return false;
    memory.assign(scratch);
    // A legacy bank with more presets than kPresetCount retitles only the first kPresetCount
    // entries.
    const int loaded = presetCount < kPresetCount ? presetCount : kPresetCount;
    for (int i = 0; i < loaded; ++i)
        setMenuEntryName(i, memory.name(i));
    // A legacy bank always ends with slot 0 shown and selected.
    showCurrentPreset(0);
    presetEffect_->selectPreset(0);
    return true;
}

bool CPresetSystemEditor::readLegacyPreset(const std::uint8_t* data, std::size_t size, bool swapped,
                                           int floatCount)
{
    if (data == nullptr || presetEffect_ == nullptr) return false;
    const int target = presetEffect_->getCurrentPreset();
    PresetSlot scratch;
    if (!PresetBlock::readLegacyPreset({data, size}, swapped, floatCount,
                                       presetEffect_->templatePreset(),
                                       presetEffect_->loadableParameters(), scratch))
        return false;
    PresetMemory& memory = presetEffect_->presetMemory();
    memory.setSlot(target, scratch);
    // A legacy preset has no name flag; applyPresetName reports the current entry's title through
    // showPresetName.
    applyPresetName(memory.name(target));
    presetEffect_->selectPreset(target);
    return true;
}

void CPresetSystemEditor::savePresetFile()
{
    // Saves never use reversed byte order.
    chooseFile(files_.savePresetRequest(), FileAction::SavePreset, false);
}

void CPresetSystemEditor::saveBankFile()
{
    chooseFile(files_.saveBankRequest(), FileAction::SaveBank, false);
}

void CPresetSystemEditor::loadPresetFile(bool reversed)
{
    chooseFile(files_.loadPresetRequest(reversed), FileAction::LoadPreset, reversed);
}

void CPresetSystemEditor::loadBankFile(bool reversed)
{
    chooseFile(files_.loadBankRequest(reversed), FileAction::LoadBank, reversed);
}

bool CPresetSystemEditor::savePresetFileTo(const char* path)
{
    // A path that choosePresetPath refuses stops the save before any block is written.
    if (!files_.choosePresetPath(path)) return false;
    std::uint8_t* block = nullptr;
    const VstInt32 size = writePresetBlock(&block);
    // The file is written only when the writer produced a block; if it did not, the save answers
    // false.
    const bool saved = size > 0 && files_.writeFile(path, {block, static_cast<std::size_t>(size)});
    freeBlock(block);
    return saved;
}

bool CPresetSystemEditor::saveBankFileTo(const char* path)
{
    if (!files_.chooseBankPath(path)) return false;
    std::uint8_t* block = nullptr;
    const VstInt32 size = writeBankBlock(&block);
    const bool saved = size > 0 && files_.writeFile(path, {block, static_cast<std::size_t>(size)});
    freeBlock(block);
    return saved;
}

bool CPresetSystemEditor::loadPresetFileFrom(const char* path, bool reversed)
{
    if (presetEffect_ == nullptr || !files_.choosePresetPath(path)) return false;
    ByteBuffer data;
    if (!PresetFiles::readFile(path, data)) return false;
    // Only the Loaded result counts as success; every other result answers false.
    return PresetDataReader::loadPreset(*this, presetEffect_->getBlockId(), data.view(),
                                        reversed) == PresetDataReader::Result::Loaded;
}

bool CPresetSystemEditor::loadBankFileFrom(const char* path, bool reversed)
{
    if (presetEffect_ == nullptr || !files_.chooseBankPath(path)) return false;
    ByteBuffer data;
    if (!PresetFiles::readFile(path, data)) return false;
    const PresetDataReader::Result result =
        PresetDataReader::loadBank(*this, presetEffect_->getBlockId(), data.view(), reversed);
    // An unrecognised file returns false before the selection changes.
    if (result == PresetDataReader::Result::Unrecognised) return false;
    showCurrentPreset(0);
    presetEffect_->selectPreset(0);
    return result == PresetDataReader::Result::Loaded;
}

bool CPresetSystemEditor::storeDefaultBank()
{
    // The editor itself is passed as the handler, so the store can use the block writers above.
    return store_.storeBank(*this, PresetStore::kDefaultBank);
}

bool CPresetSystemEditor::clearDefaultBank()
{
    return store_.erase(PresetStore::kDefaultBank);
}

bool CPresetSystemEditor::loadDefaultBank()
{
    // presetEffect_ is checked first because getBlockId is called on it.
    return presetEffect_ != nullptr &&
           store_.loadBank(*this, presetEffect_->getBlockId(), PresetStore::kDefaultBank);
}

bool CPresetSystemEditor::storeDefaultPreset()
{
    return store_.storePreset(*this, PresetStore::kDefaultPreset);
}

bool CPresetSystemEditor::clearDefaultPreset()
{
    return store_.erase(PresetStore::kDefaultPreset);
}

bool CPresetSystemEditor::loadDefaultPreset()
{
    // Loads into the current slot through the handler's preset reader.
    return presetEffect_ != nullptr &&
           store_.loadPreset(*this, presetEffect_->getBlockId(), PresetStore::kDefaultPreset);
}

bool CPresetSystemEditor::storeMemoA()
{
    return store_.storePreset(*this, PresetStore::kMemoA);
}

bool CPresetSystemEditor::storeMemoB()
{
    return store_.storePreset(*this, PresetStore::kMemoB);
}

bool CPresetSystemEditor::recallMemoA()
{
    return presetEffect_ != nullptr &&
           store_.loadPreset(*this, presetEffect_->getBlockId(), PresetStore::kMemoA);
}

bool CPresetSystemEditor::recallMemoB()
{
    return presetEffect_ != nullptr &&
           store_.loadPreset(*this, presetEffect_->getBlockId(), PresetStore::kMemoB);
}

void CPresetSystemEditor::saveFileLocations()
{
    // Unlike the destructor, this writes the locations whether or not they changed.
    store_.saveLocations(files_.locations());
}

void CPresetSystemEditor::loadFileLocations()
{
    // Fills the locations the file selectors start from; loadStartupState calls it last.
    store_.loadLocations(files_.locations());
}
