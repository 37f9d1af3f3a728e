/*
 * Presents the preset system to the host. The 36 preset parameters mirror the current slot of
 * memory_, and the host sees a single program named after that slot. getChunk and setChunk
 * exchange the whole bank as an 8-byte prefix followed by a bank block. Blocks are produced and
 * consumed by the PresetBankHandler that setEditor finds by dynamic_cast; until one is set,
 * getChunk answers 0 and setChunk answers -1. selectPreset copies a slot into the live parameters
 * with loading_ raised and then notifies the host. currentPreset_ is atomic because parameter
 * calls may come from other threads.
 */
#include "presets/CPresetSystemEffect.h"

#include "presets/HostChunk.h"
#include "presets/PresetBankHandler.h"
#include "vst/AEffEditor.h"

#include <cstring>
#include <new>

namespace
{

bool isSlotIndex(int index)
{
    // The unsigned cast turns any negative index into a huge value, so -1 (4294967295) fails the
    // one comparison.
    return static_cast<unsigned>(index) < kPresetCount;
}
bool isPresetParam(VstInt32 index)
{
    return static_cast<unsigned>(index) < kPresetValueCount;
}

std::uint32_t loadWord(const std::uint8_t* p)
{
    std::uint32_t w;
    // memcpy reads the word in native order without any alignment requirement on p.
    std::memcpy(&w, p, sizeof w);
    return w;
}

// 24 name bytes and a terminator.
void copyName(char* text, const char* slotName)
{
    // Exactly kPresetNameBytes are copied whatever the slot holds, so text must have room for
    // kPresetNameBytes + 1 bytes.
    std::memcpy(text, slotName, kPresetNameBytes);
    text[kPresetNameBytes] = '\0';
}

} // namespace

CPresetSystemEffect::CPresetSystemEffect(audioMasterCallback master)
    : AudioEffectX(master, kNumPrograms, kNumParams),
      chunkBuffer_(new (std::nothrow) std::uint8_t[HostChunk::kMaxSize])
{
    // With chunks on, the host saves and restores state through getChunk and setChunk.
    programsAreChunks(true);
    curProgram_ = 0;
}

CPresetSystemEffect::~CPresetSystemEffect()
{
    // Detaching first also clears bankHandler_, so the editor's destructor runs while the effect
    // no longer points at it.
    AEffEditor* owned = editor_;
    setEditor(nullptr);
    delete owned;
}

void CPresetSystemEffect::setParameter(VstInt32 index, float value)
{
    if (isPresetParam(index))
        memory_.setValue(currentPreset_.load(std::memory_order_relaxed), index, value);
}

float CPresetSystemEffect::getParameter(VstInt32 index)
{
    if (!isPresetParam(index)) return -1.0f;
    return memory_.value(currentPreset_.load(std::memory_order_relaxed), index);
}

void CPresetSystemEffect::setProgramName(char* name)
{
    if (name == nullptr) return;
    memory_.setName(getCurrentPreset(), name, kPresetNameBytes);
    if (bankHandler_ != nullptr)
    {
        // The editor shows up to 24 characters even where the slot keeps 23.
        char shown[kPresetNameBytes + 1] = {};
        std::size_t length = 0;
        // The length stops at the first terminator or at 24. shown is zero-filled, so it always
        // ends in a terminator.
        while (length < kPresetNameBytes && name[length] != '\0')
            ++length;
        std::memcpy(shown, name, length);
        bankHandler_->showPresetName(shown);
    }
}

void CPresetSystemEffect::getProgramName(char* name)
{
    if (name != nullptr) copyName(name, memory_.name(getCurrentPreset()));
}

bool CPresetSystemEffect::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (text == nullptr || !isSlotIndex(index)) return false;
    copyName(text, memory_.name(index));
    return true;
}

VstInt32 CPresetSystemEffect::getChunk(void** data, bool)
{
    // chunkBuffer_ can be null when its nothrow allocation failed.
    if (data == nullptr || !chunkBuffer_ || bankHandler_ == nullptr) return 0;
    std::uint8_t* chunk = chunkBuffer_.get();
    // Zeroing keeps bytes left over from an earlier, larger chunk out of this one.
    std::memset(chunk, 0, HostChunk::kMaxSize);
    const std::uint32_t type = HostChunk::kTypeBank;
    const VstInt32 id = getBlockId();
    std::memcpy(chunk, &type, sizeof type);
    std::memcpy(chunk + HostChunk::kIdOffset, &id, sizeof id);

    std::uint8_t* block = nullptr;
    const VstInt32 bankSize = bankHandler_->writeBankBlock(&block);
    // The block must fit after the 8-byte prefix, at most kMaxSize - 8 = 42281 bytes.
    if (bankSize <= 0 || block == nullptr ||
        static_cast<std::size_t>(bankSize) > HostChunk::kMaxSize - HostChunk::kPrefixSize)
    {
        PresetBankHandler::freeBlock(block);
        return 0;
    }
    std::memcpy(chunk + HostChunk::kPrefixSize, block, static_cast<std::size_t>(bankSize));
    PresetBankHandler::freeBlock(block);
    *data = chunk;
    // The returned pointer refers to chunkBuffer_, which the next getChunk overwrites.
    return bankSize + static_cast<VstInt32>(HostChunk::kPrefixSize);
}

VstInt32 CPresetSystemEffect::setChunk(void* data, VstInt32 byteSize, bool)
{
    constexpr VstInt32 kRejected = -1;
    // A chunk shorter than the 8-byte prefix is rejected before any field is read.
    if (data == nullptr || byteSize < static_cast<VstInt32>(HostChunk::kPrefixSize) ||
        bankHandler_ == nullptr)
        return kRejected;
    const std::span<const std::uint8_t> chunk(static_cast<const std::uint8_t*>(data),
                                              static_cast<std::size_t>(byteSize));
    // Fields are read into locals and swapped there: the host's buffer may
    // be read-only, and it may hand the same buffer over again.
    bool swapped = false;
    if (!PresetBlock::decideByteOrder(loadWord(chunk.data() + HostChunk::kIdOffset), getBlockId(),
                                      false, swapped))
        return kRejected;
    std::uint32_t type = loadWord(chunk.data());
    if (swapped) type = PresetBlock::swapWord(type);

    bool loaded = false;
    // Any other type word leaves loaded false, so the chunk is rejected.
    if (type == HostChunk::kTypeLegacy)
        loaded = loadLegacyChunk(chunk, swapped);
    else if (type == HostChunk::kTypeBank) // the block's kind byte is not looked at
        loaded = bankHandler_->readBankBlock(chunk.data() + HostChunk::kPrefixSize,
                                             chunk.size() - HostChunk::kPrefixSize, swapped);
    return loaded ? 0 : kRejected;
}

bool CPresetSystemEffect::loadLegacyChunk(std::span<const std::uint8_t> chunk, bool swapped)
{
    PresetBank scratch;
    memory_.snapshot(scratch);
    int target = 0;
    if (!HostChunk::readLegacyBank(chunk, swapped, templateSlot_, loadableParameters(), scratch,
                                   target))
        return false;
    memory_.assign(scratch);
    // This path has never told the preset bar of the new names.
    selectPreset(target);
    return true;
}

void CPresetSystemEffect::setEditor(AEffEditor* newEditor)
{
    AudioEffectX::setEditor(newEditor);
    bankHandler_ = dynamic_cast<PresetBankHandler*>(newEditor);
}

int CPresetSystemEffect::getCurrentPreset()
{
    return currentPreset_.load(std::memory_order_relaxed);
}

void CPresetSystemEffect::selectPreset(int index)
{
    if (!isSlotIndex(index)) return;
    loading_.store(true, std::memory_order_relaxed);
    // The host sees one program, so curProgram_ stays 0 whatever slot is chosen.
    curProgram_ = 0;
    currentPreset_.store(index, std::memory_order_relaxed);
    for (VstInt32 k = 0; k < kPresetValueCount; ++k)
        setParameter(k, memory_.value(index, k));
    updateDisplay();
    // The begin/end pair on parameter 0 tells the host that parameters changed.
    beginEdit(0);
    endEdit(0);
    loading_.store(false, std::memory_order_relaxed);
}

void CPresetSystemEffect::setPresetName(const char* name)
{
    curProgram_ = 0;
    if (name != nullptr) memory_.setName(getCurrentPreset(), name, kPresetNameBytes);
    updateDisplay();
}

VstInt32 CPresetSystemEffect::getBlockId()
{
    return cEffect_.uniqueID;
}

void CPresetSystemEffect::resetPresetToTemplate(int index)
{
    if (isSlotIndex(index)) memory_.setSlot(index, templateSlot_);
}

void CPresetSystemEffect::initPresetSystem()
{
    // The template is whatever slot 0 holds at this moment, before the start-up load can overwrite
    // it.
    templateSlot_ = memory_.slot(0);
    if (bankHandler_ != nullptr) bankHandler_->loadStartupState();
}

PresetBlock::ParamMask CPresetSystemEffect::savedParameters() const
{
    PresetBlock::ParamMask mask;
    for (int p = 0; p < kPresetValueCount; ++p)
        mask[p] = !isExcludedFromSave(p);
    return mask;
}

PresetBlock::ParamMask CPresetSystemEffect::loadableParameters() const
{
    PresetBlock::ParamMask mask;
    for (int p = 0; p < kPresetValueCount; ++p)
        mask[p] = !isExcludedFromLoad(p);
    return mask;
}
