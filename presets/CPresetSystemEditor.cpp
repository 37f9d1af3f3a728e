/*
 * Connects the preset effect's memory to blocks, files, the settings store and the preset-bar
 * hooks. Each writer allocates a block sized by the effect's saved-parameter mask and fills it
 * from a copy of the bank or the current slot. Each reader decodes into a scratch bank or slot and
 * commits it to the effect's PresetMemory only when decoding succeeds, then renames menu entries,
 * shows the target and selects it. The file and store operations pass this object to
 * PresetDataReader or PresetStore along with the bytes or key. The bar hooks and chooseFile are
 * empty virtuals here. When presetEffect is null, most calls answer false or 0.
 */
#include "presets/CPresetSystemEditor.h"

#include "presets/CPresetSystemEffect.h"
#include "presets/PresetDataReader.h"

#include <new>

CPresetSystemEditor::CPresetSystemEditor(CPresetSystemEffect* effect)
    : AEffGUIEditor(effect), presetEffect(effect)
{
}

CPresetSystemEditor::~CPresetSystemEditor()
{
    // Unlike saveFileLocations, this writes only when the locations changed, so an instance that
    // never touched a file leaves the store as it was.
    store.saveLocationsIfChanged(files.locations());
}

bool CPresetSystemEditor::open(void* parent)
{
    // The derived editor must create frame before calling this. Without a frame the base open is
    // never reached.
    if (frame == nullptr) return false;
    AEffGUIEditor::open(parent);
    return true;
}

void CPresetSystemEditor::close()
{
    AEffGUIEditor::close();
}

void CPresetSystemEditor::valueChanged(CControl*) {}

void CPresetSystemEditor::setParameter(VstInt32, float) {}

void CPresetSystemEditor::showPresetName(const char*) {}

void CPresetSystemEditor::applyPresetName(const char* text)
{
    showPresetName(text);
    // The bar is updated even without an effect. Only the stored name depends on presetEffect.
    if (presetEffect != nullptr) presetEffect->setPresetName(text);
}

void CPresetSystemEditor::loadStartupState()
{
    if (presetEffect == nullptr) return;
    // The order matters. The default bank fills every slot first. Selecting slot 0 then makes it
    // current, which is where the preset readers put a preset. So the default preset overwrites
    // slot 0 of that bank rather than another slot.
    loadDefaultBank();
    presetEffect->selectPreset(0);
    loadDefaultPreset();
    loadFileLocations();
}

void CPresetSystemEditor::setMenuEntryName(int, const char*) {}

void CPresetSystemEditor::showCurrentPreset(int) {}

bool CPresetSystemEditor::chooseFile(const FileRequest&, char*, std::size_t)
{
    // With no window to host a selector, this answers false, so the four selector methods do
    // nothing unless a derived editor overrides this.
    return false;
}

VstInt32 CPresetSystemEditor::writeBankBlock(std::uint8_t** out)
{
    if (out == nullptr || presetEffect == nullptr) return 0;
    const PresetBlock::ParamMask saved = presetEffect->savedParameters();
    // With all 36 parameters saved, HostChunk's bound gives 41 + 32 * (168 + 36 * 32) = 42281
    // bytes for the bank block.
    const std::size_t size = PresetBlock::bankBlockSize(saved.count());
    auto* block = new (std::nothrow) std::uint8_t[size];
    // On allocation failure the method returns 0 and *out is not written, so the caller's null
    // pointer stays null.
    if (block == nullptr) return 0;
    PresetBank bank;
    // The writer works from a copy of the bank, so the effect's memory is only read.
    presetEffect->presetMemory().snapshot(bank);
    PresetBlock::writeBank(block, bank, presetEffect->getCurrentPreset(),
                           presetEffect->getBlockId(), saved);
    *out = block;
    return static_cast<VstInt32>(size);
}

VstInt32 CPresetSystemEditor::writePresetBlock(std::uint8_t** out)
{
    if (out == nullptr || presetEffect == nullptr) return 0;
    const PresetBlock::ParamMask saved = presetEffect->savedParameters();
    const std::size_t size = PresetBlock::presetBlockSize(saved.count());
    auto* block = new (std::nothrow) std::uint8_t[size];
    if (block == nullptr) return 0;
    // Only the current slot goes into a preset block.
    const PresetSlot slot = presetEffect->presetMemory().slot(presetEffect->getCurrentPreset());
    PresetBlock::writePreset(block, slot, presetEffect->getBlockId(), saved);
    *out = block;
    return static_cast<VstInt32>(size);
}

bool CPresetSystemEditor::readBankBlock(const std::uint8_t* block, std::size_t size, bool swapped)
{
    if (block == nullptr || presetEffect == nullptr) return false;
    PresetMemory& memory = presetEffect->presetMemory();
    PresetBank scratch;
    memory.snapshot(scratch);
    int target = 0;
    // Bit i of named is set for each slot whose name the block carried. For example, named = 0b101
    // renames menu entries 0 and 2 and leaves the others alone.
    std::uint32_t named = 0;
    if (!PresetBlock::readBank({block, size}, swapped, presetEffect->templatePreset(), scratch,
                               target, named))
        return false;
    memory.assign(scratch);
    for (int i = 0; i < kPresetCount; ++i)
        if (named & (1u << i)) setMenuEntryName(i, memory.name(i));
    // The bar shows the target before the effect applies it to the live parameters.
    showCurrentPreset(target);
    presetEffect->selectPreset(target);
    return true;
}

bool CPresetSystemEditor::readPresetBlock(const std::uint8_t* block, std::size_t size, bool swapped)
{
    if (block == nullptr || presetEffect == nullptr) return false;
    // The preset goes into whichever slot is current when the read starts.
    const int target = presetEffect->getCurrentPreset();
    PresetSlot scratch;
    bool named = false;
    if (!PresetBlock::readPreset({block, size}, swapped, presetEffect->templatePreset(), scratch,
                                 named))
        return false;
    PresetMemory& memory = presetEffect->presetMemory();
    memory.setSlot(target, scratch);
    // A menu entry is renamed only when the block carried a name. The name field and the effect's
    // name are refreshed either way through applyPresetName.
    if (named) setMenuEntryName(target, memory.name(target));
    applyPresetName(memory.name(target));
    presetEffect->selectPreset(target);
    return true;
}

bool CPresetSystemEditor::readLegacyBank(const std::uint8_t* data, std::size_t size, bool swapped,
                                         int presetCount, int floatsPerPreset)
{
    if (data == nullptr || presetEffect == nullptr) return false;
    PresetMemory& memory = presetEffect->presetMemory();
    PresetBank scratch;
    memory.snapshot(scratch);
    if (!PresetBlock::readLegacyBank({data, size}, swapped, presetCount, floatsPerPreset,
                                     presetEffect->templatePreset(),
                                     presetEffect->loadableParameters(), scratch))
        return false;
    memory.assign(scratch);
    // Only as many menu entries as slots were loaded get renamed, capped at kPresetCount. With
    // presetCount 5, entries 0 to 4 are renamed; with 40, all 32 are.
    const int loaded = presetCount < kPresetCount ? presetCount : kPresetCount;
    for (int i = 0; i < loaded; ++i)
        setMenuEntryName(i, memory.name(i));
    // A legacy bank has no current-slot field here, so slot 0 is always shown and selected.
    showCurrentPreset(0);
    presetEffect->selectPreset(0);
    return true;
}

bool CPresetSystemEditor::readLegacyPreset(const std::uint8_t* data, std::size_t size, bool swapped,
                                           int floatCount)
{
    if (data == nullptr || presetEffect == nullptr) return false;
    const int target = presetEffect->getCurrentPreset();
    PresetSlot scratch;
    if (!PresetBlock::readLegacyPreset({data, size}, swapped, floatCount,
                                       presetEffect->templatePreset(),
                                       presetEffect->loadableParameters(), scratch))
        return false;
    PresetMemory& memory = presetEffect->presetMemory();
    memory.setSlot(target, scratch);
    // A legacy preset has no name flag, so the slot's name is always pushed to the bar and the
    // effect.
    applyPresetName(memory.name(target));
    presetEffect->selectPreset(target);
    return true;
}

void CPresetSystemEditor::savePresetFile()
{
    char path[PresetFiles::kChosenPathCapacity];
    // sizeof path hands chooseFile the array's full capacity.
    if (chooseFile(files.savePresetRequest(), path, sizeof path)) savePresetFileTo(path);
}

void CPresetSystemEditor::saveBankFile()
{
    char path[PresetFiles::kChosenPathCapacity];
    if (chooseFile(files.saveBankRequest(), path, sizeof path)) saveBankFileTo(path);
}

void CPresetSystemEditor::loadPresetFile(bool reversed)
{
    char path[PresetFiles::kChosenPathCapacity];
    if (chooseFile(files.loadPresetRequest(reversed), path, sizeof path))
        loadPresetFileFrom(path, reversed);
}

void CPresetSystemEditor::loadBankFile(bool reversed)
{
    char path[PresetFiles::kChosenPathCapacity];
    if (chooseFile(files.loadBankRequest(reversed), path, sizeof path))
        loadBankFileFrom(path, reversed);
}

bool CPresetSystemEditor::savePresetFileTo(const char* path)
{
    // A refused path stops the save before any block is allocated.
    if (!files.choosePresetPath(path)) return false;
    std::uint8_t* block = nullptr;
    const VstInt32 size = writePresetBlock(&block);
    const bool saved = size > 0 && files.writeFile(path, {block, static_cast<std::size_t>(size)});
    // When the writer failed, block is still null, and delete[] of null does nothing, so freeing
    // is unconditional.
    freeBlock(block);
    return saved;
}

bool CPresetSystemEditor::saveBankFileTo(const char* path)
{
    if (!files.chooseBankPath(path)) return false;
    std::uint8_t* block = nullptr;
    const VstInt32 size = writeBankBlock(&block);
    const bool saved = size > 0 && files.writeFile(path, {block, static_cast<std::size_t>(size)});
    freeBlock(block);
    return saved;
}

bool CPresetSystemEditor::loadPresetFileFrom(const char* path, bool reversed)
{
    if (presetEffect == nullptr || !files.choosePresetPath(path)) return false;
    ByteBuffer data;
    if (!PresetFiles::readFile(path, data)) return false;
    // PresetDataReader receives this editor and the block id and decides which form the bytes
    // hold. Only the Loaded result counts as success.
    return PresetDataReader::loadPreset(*this, presetEffect->getBlockId(), data.view(), reversed) ==
           PresetDataReader::Result::Loaded;
}

bool CPresetSystemEditor::loadBankFileFrom(const char* path, bool reversed)
{
    if (presetEffect == nullptr || !files.chooseBankPath(path)) return false;
    ByteBuffer data;
    if (!PresetFiles::readFile(path, data)) return false;
    const PresetDataReader::Result result =
        PresetDataReader::loadBank(*this, presetEffect->getBlockId(), data.view(), reversed);
    // Every recognised result selects slot 0, including one that did not load. Only Loaded answers
    // true.
    if (result == PresetDataReader::Result::Unrecognised) return false;
    showCurrentPreset(0);
    presetEffect->selectPreset(0);
    return result == PresetDataReader::Result::Loaded;
}

bool CPresetSystemEditor::storeDefaultBank()
{
    // The store takes this editor as the source of the bank block it keeps.
    return store.storeBank(*this, PresetStore::kDefaultBank);
}

bool CPresetSystemEditor::clearDefaultBank()
{
    return store.erase(PresetStore::kDefaultBank);
}

bool CPresetSystemEditor::loadDefaultBank()
{
    // The null check short-circuits, so the store is never asked to load without an effect.
    return presetEffect != nullptr &&
           store.loadBank(*this, presetEffect->getBlockId(), PresetStore::kDefaultBank);
}

bool CPresetSystemEditor::storeDefaultPreset()
{
    return store.storePreset(*this, PresetStore::kDefaultPreset);
}

bool CPresetSystemEditor::clearDefaultPreset()
{
    return store.erase(PresetStore::kDefaultPreset);
}

bool CPresetSystemEditor::loadDefaultPreset()
{
    return presetEffect != nullptr &&
           store.loadPreset(*this, presetEffect->getBlockId(), PresetStore::kDefaultPreset);
}

bool CPresetSystemEditor::storeMemoA()
{
    // Memo A and memo B are single-preset entries in the store, written like the default preset.
    return store.storePreset(*this, PresetStore::kMemoA);
}

bool CPresetSystemEditor::storeMemoB()
{
    return store.storePreset(*this, PresetStore::kMemoB);
}

bool CPresetSystemEditor::recallMemoA()
{
    // A memo recall goes into the current slot, the same as a preset file.
    return presetEffect != nullptr &&
           store.loadPreset(*this, presetEffect->getBlockId(), PresetStore::kMemoA);
}

bool CPresetSystemEditor::recallMemoB()
{
    return presetEffect != nullptr &&
           store.loadPreset(*this, presetEffect->getBlockId(), PresetStore::kMemoB);
}

void CPresetSystemEditor::saveFileLocations()
{
    // This writes the locations unconditionally, unlike the destructor.
    store.saveLocations(files.locations());
}

void CPresetSystemEditor::loadFileLocations()
{
    store.loadLocations(files.locations());
}
