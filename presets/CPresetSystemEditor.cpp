#include "presets/CPresetSystemEditor.h"

#include "presets/CPresetSystemEffect.h"

#include <new>

CPresetSystemEditor::CPresetSystemEditor(CPresetSystemEffect* effect)
    : AEffEditor(effect), presetEffect(effect)
{
}

bool CPresetSystemEditor::open(void*)
{
    return false;
}

void CPresetSystemEditor::setParameter(VstInt32, float) {}

void CPresetSystemEditor::showPresetName(const char*) {}

void CPresetSystemEditor::applyPresetName(const char* text)
{
    showPresetName(text);
    if (presetEffect != nullptr) presetEffect->setPresetName(text);
}

void CPresetSystemEditor::loadStartupState() {}

void CPresetSystemEditor::setMenuEntryName(int, const char*) {}

void CPresetSystemEditor::showCurrentPreset(int) {}

VstInt32 CPresetSystemEditor::writeBankBlock(std::uint8_t** out)
{
    if (out == nullptr || presetEffect == nullptr) return 0;
    const PresetBlock::ParamMask saved = presetEffect->savedParameters();
    const std::size_t size = PresetBlock::bankBlockSize(saved.count());
    auto* block = new (std::nothrow) std::uint8_t[size];
    if (block == nullptr) return 0;
    PresetBank bank;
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
    std::uint32_t named = 0;
    if (!PresetBlock::readBank({block, size}, swapped, presetEffect->templatePreset(), scratch,
                               target, named))
        return false;
    memory.assign(scratch);
    for (int i = 0; i < kPresetCount; ++i)
        if (named & (1u << i)) setMenuEntryName(i, memory.name(i));
    showCurrentPreset(target);
    presetEffect->selectPreset(target);
    return true;
}

bool CPresetSystemEditor::readPresetBlock(const std::uint8_t* block, std::size_t size, bool swapped)
{
    if (block == nullptr || presetEffect == nullptr) return false;
    const int target = presetEffect->getCurrentPreset();
    PresetSlot scratch;
    bool named = false;
    if (!PresetBlock::readPreset({block, size}, swapped, presetEffect->templatePreset(), scratch,
                                 named))
        return false;
    PresetMemory& memory = presetEffect->presetMemory();
    memory.setSlot(target, scratch);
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
    const int loaded = presetCount < kPresetCount ? presetCount : kPresetCount;
    for (int i = 0; i < loaded; ++i)
        setMenuEntryName(i, memory.name(i));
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
    applyPresetName(memory.name(target));
    presetEffect->selectPreset(target);
    return true;
}
