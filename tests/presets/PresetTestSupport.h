// Builders shared by the preset tests: a filled bank, raw little helpers to
// poke words into blocks, an independent byte-swapper for blocks, and a small
// effect with a recording host and editor.
#pragma once

#include "editor/presetbar/CPresetSystemEditor.h"
#include "presets/CPresetSystemEffect.h"
#include "presets/PresetBlock.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace presettest
{

using Bytes = std::vector<std::uint8_t>;

inline constexpr VstInt32 kId = fourCharCode('Z', 't', '7', 'k');

inline std::uint32_t bswap(std::uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

inline std::uint32_t getWord(const Bytes& b, std::size_t at)
{
    std::uint32_t w;
    std::memcpy(&w, b.data() + at, 4);
    return w;
}

inline void putWord(Bytes& b, std::size_t at, std::uint32_t w)
{
    std::memcpy(b.data() + at, &w, 4);
}

inline void putFloat(Bytes& b, std::size_t at, float v)
{
    std::memcpy(b.data() + at, &v, 4);
}

inline std::uint32_t floatBits(float v)
{
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

// Slot i is named "Bank slot i" and holds values distinct across the bank,
// all inside 0..1.
inline PresetSlot makeSlot(int i, const char* prefix = "Bank slot")
{
    PresetSlot s{};
    std::snprintf(s.name, sizeof s.name, "%s %d", prefix, i);
    for (int k = 0; k < kPresetValueCount; ++k)
        s.values[k] = static_cast<float>(i * kPresetValueCount + k + 1) /
                      static_cast<float>(kPresetCount * kPresetValueCount + 1);
    return s;
}

inline PresetBank makeBank(const char* prefix = "Bank slot")
{
    PresetBank bank{};
    for (int i = 0; i < kPresetCount; ++i)
        bank[i] = makeSlot(i, prefix);
    return bank;
}

inline bool sameSlot(const PresetSlot& a, const PresetSlot& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameBank(const PresetBank& a, const PresetBank& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(PresetSlot) * a.size()) == 0;
}

inline PresetBlock::ParamMask allParams()
{
    PresetBlock::ParamMask m;
    m.set();
    return m;
}

inline Bytes writeBank(const PresetBank& bank, int current,
                       const PresetBlock::ParamMask& saved = allParams())
{
    Bytes out(PresetBlock::bankBlockSize(saved.count()));
    PresetBlock::writeBank(out.data(), bank, current, kId, saved);
    return out;
}

inline Bytes writePreset(const PresetSlot& slot)
{
    Bytes out(PresetBlock::presetBlockSize(kPresetValueCount));
    PresetBlock::writePreset(out.data(), slot, kId, allParams());
    return out;
}

// The twin of a block as a machine of the other byte order would write it:
// every 32-bit field reversed, the kind byte and the name bytes as they are.
// Walks the block by its known record sizes, independently of the reader.
inline Bytes swapBlock(Bytes b, std::size_t at = 0)
{
    auto swapAt = [&](std::size_t off)
    {
        if (off + 4 <= b.size()) putWord(b, off, bswap(getWord(b, off)));
    };
    swapAt(at);
    for (std::size_t off = 5; off <= 37; off += 4)
        swapAt(at + off);
    std::size_t pos = at + PresetBlock::kHeaderSize;
    while (pos + PresetBlock::kRecordHeadSize <= b.size())
    {
        const std::uint32_t type = getWord(b, pos);
        const std::uint32_t payload = getWord(b, pos + 4);
        for (std::size_t off = 0; off < 12; off += 4)
            swapAt(pos + off);
        if (type == 1)
        {
            swapAt(pos + 12);
            swapAt(pos + 24);
        }
        pos += PresetBlock::kRecordHeadSize + payload;
    }
    return b;
}

// Offset of slot s's value record for parameter p in a full bank block.
inline std::size_t valueRecordOffset(int s, int p)
{
    return PresetBlock::kHeaderSize + s * (168 + 36 * 32) + 168 + p * 32;
}
inline std::size_t nameRecordOffset(int s)
{
    return PresetBlock::kHeaderSize + s * (168 + 36 * 32);
}

// Raw legacy slot: 24 name bytes, then `floats` floats.
inline void appendRawSlot(Bytes& out, const PresetSlot& s, int floats, bool swapped = false)
{
    const std::size_t at = out.size();
    out.resize(at + 24 + 4 * static_cast<std::size_t>(floats), 0);
    std::memcpy(out.data() + at, s.name, 24);
    for (int k = 0; k < floats; ++k)
    {
        const float v = k < kPresetValueCount ? s.values[k] : 0.5f;
        const std::uint32_t w = floatBits(v);
        putWord(out, at + 24 + 4 * k, swapped ? bswap(w) : w);
    }
}

// Legacy bank chunk: 32-byte head, then count raw slots of `floats` floats.
inline Bytes legacyChunk(const PresetBank& bank, int count, int current, int floats = 36,
                         bool swapped = false)
{
    Bytes out(32, 0);
    auto word = [&](std::uint32_t w) { return swapped ? bswap(w) : w; };
    putWord(out, 0, word(0x01000000));
    putWord(out, 4, word(static_cast<std::uint32_t>(kId)));
    putWord(out, 8, word(static_cast<std::uint32_t>(count)));
    putWord(out, 12, word(static_cast<std::uint32_t>(current)));
    for (int i = 0; i < count; ++i)
        appendRawSlot(out, bank[i % kPresetCount], floats, swapped);
    return out;
}

// The 8-byte chunk prefix plus a bank block.
inline Bytes hostChunk(const Bytes& block, bool swapped = false)
{
    Bytes out(8, 0);
    putWord(out, 0, swapped ? bswap(0x02000000) : 0x02000000);
    putWord(out, 4,
            swapped ? bswap(static_cast<std::uint32_t>(kId)) : static_cast<std::uint32_t>(kId));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    float opt;
};

// Host side: records every notification of the effect whose `user` field
// points at the vector.
inline VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                               float opt)
{
    if (opcode == 1) // version
        return 2400;
    if (effect != nullptr && effect->user != nullptr)
        static_cast<std::vector<HostCall>*>(effect->user)->push_back({opcode, index, opt});
    return 0;
}

class RecordingEditor : public CPresetSystemEditor
{
  public:
    using CPresetSystemEditor::CPresetSystemEditor;

    void showPresetName(const char* text) override { shownNames.emplace_back(text); }
    void setMenuEntryName(int slot, const char* name) override { menuNames[slot] = name; }
    void showCurrentPreset(int slot) override { shownSlots.push_back(slot); }

    std::vector<std::string> shownNames;
    std::map<int, std::string> menuNames;
    std::vector<int> shownSlots;
};

struct ParamCall
{
    VstInt32 index;
    float value;
    bool loading;
};

class TestEffect : public CPresetSystemEffect
{
  public:
    TestEffect() : CPresetSystemEffect(recordingHost)
    {
        setUniqueID(kId);
        editorObject = new RecordingEditor(this);
        setEditor(editorObject);
        cEffect_.user = &hostCalls;
        enableHostNotifications();
    }

    void setParameter(VstInt32 index, float value) override
    {
        paramCalls.push_back({index, value, isLoadingPreset()});
        if (!isLoadingPreset()) CPresetSystemEffect::setParameter(index, value);
    }
    bool isExcludedFromSave(VstInt32 i) const override { return i < 0 || i > 35; }
    bool isExcludedFromLoad(VstInt32 i) const override { return i < 0 || i > 35; }

    void fill(const PresetBank& bank, int current)
    {
        presetMemory().assign(bank);
        selectPreset(current);
        clearRecords();
    }
    PresetBank bank()
    {
        PresetBank b;
        presetMemory().snapshot(b);
        return b;
    }
    void clearRecords()
    {
        hostCalls.clear();
        paramCalls.clear();
        editorObject->shownNames.clear();
        editorObject->menuNames.clear();
        editorObject->shownSlots.clear();
    }

    RecordingEditor* editorObject;
    std::vector<HostCall> hostCalls;
    std::vector<ParamCall> paramCalls;
};

} // namespace presettest
