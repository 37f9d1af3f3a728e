// Fixtures shared by the file and settings-store tests: an isolated
// configuration home and working folder, instances started as the plug-in
// starts them, and tables of damaged preset and bank data, each made from a
// valid block.
#pragma once

#include "PresetTestSupport.h"
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

namespace storetest
{

using namespace presettest;

// Changes the working folder for the object's lifetime.
class WorkingFolder
{
  public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }

  private:
    std::filesystem::path previous_;
};

// Each test gets a fresh configuration home (the store) and working folder.
class IsolatedTest : public ::testing::Test
{
  protected:
    testfs::TempFolder dir_;
    testfs::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    WorkingFolder work_{dir_.path() / "work"};

    std::string storePath(const std::string& value) const
    {
        return dir_ / ("config/Zyl-sonics/ZylTVL1/" + value);
    }
};

inline PresetBank factoryBank()
{
    return makeBank("Factory");
}

// As the plug-in's constructor does it: factory presets, the preset system
// started (template, stored defaults), slot 0 selected.
inline std::unique_ptr<TestEffect> startInstance()
{
    auto effect = std::make_unique<TestEffect>();
    effect->presetMemory().assign(factoryBank());
    effect->initPresetSystem();
    effect->selectPreset(0);
    effect->clearRecords();
    return effect;
}

// Offset of the value of parameter p in a single-preset block.
inline std::size_t presetValueOffset(int p)
{
    return PresetBlock::kHeaderSize + 168 + 32 * p + 24;
}

inline Bytes prefix(std::uint8_t kind, bool swapped = false)
{
    Bytes out(5, 0);
    putWord(out, 0, swapped ? bswap(static_cast<std::uint32_t>(kId)) : kId);
    out[4] = kind;
    return out;
}

inline Bytes legacyPreset(const PresetSlot& slot, int floats, bool swapped = false)
{
    Bytes out = prefix(PresetBlock::kKindLegacyPreset, swapped);
    appendRawSlot(out, slot, floats, swapped);
    return out;
}

inline Bytes legacyBank(const PresetBank& bank, int floats, bool swapped = false)
{
    Bytes out = prefix(PresetBlock::kKindLegacyBank, swapped);
    for (const PresetSlot& slot : bank)
        appendRawSlot(out, slot, floats, swapped);
    return out;
}

struct Damaged
{
    std::string what;
    Bytes data;
    bool identified; // carries our identifier word, so a bank load still ends on slot 0
};

inline Bytes with(Bytes b, std::size_t at, std::uint32_t word)
{
    putWord(b, at, word);
    return b;
}

inline Bytes withFloat(Bytes b, std::size_t at, float v)
{
    putFloat(b, at, v);
    return b;
}

inline Bytes cut(const Bytes& b, std::size_t n)
{
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

inline Bytes withKind(Bytes b, std::uint8_t kind)
{
    b[4] = kind;
    return b;
}

inline std::uint32_t minus(int v)
{
    return static_cast<std::uint32_t>(v);
}

// Damage that a preset loader must refuse as a whole.
inline std::vector<Damaged> damagedPresets()
{
    const Bytes block = writePreset(makeSlot(5, "Incoming"));
    const Bytes legacy = legacyPreset(makeSlot(5, "Incoming"), 36);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::size_t lastValue = presetValueOffset(35);
    return {
        {"empty", {}, false},
        {"3 bytes", cut(block, 3), false},
        {"prefix only", cut(block, 5), true},
        {"header cut short", cut(block, 40), true},
        {"last byte missing", cut(block, block.size() - 1), true},
        {"wrong identifier", with(block, 0, fourCharCode('Z', 't', '7', 'j')), false},
        {"bank kind", withKind(block, PresetBlock::kKindBank), true},
        {"unknown kind", withKind(block, 0), true},
        {"records size beyond the file", with(block, 21, 1320 + 1), true},
        {"records size negative", with(block, 21, minus(-1)), true},
        {"record count negative", with(block, 13, minus(-1)), true},
        {"record count beyond the records", with(block, 13, 38), true},
        {"payload size beyond the file", with(block, 41 + 4, 5000), true},
        {"payload size negative", with(block, 41 + 4, minus(-12)), true},
        {"value above 1", withFloat(block, lastValue, 1.5f), true},
        {"value below 0", withFloat(block, lastValue, -0.1f), true},
        {"value not a number", withFloat(block, lastValue, nan), true},
        {"legacy without values", cut(legacy, 5 + 24), true},
        {"legacy shorter than its name", cut(legacy, 5 + 20), true},
        {"legacy value above 1", withFloat(legacy, 5 + 24 + 4 * 35, 2.0f), true},
    };
}

// Damage that a bank loader must refuse as a whole.
inline std::vector<Damaged> damagedBanks()
{
    const Bytes block = writeBank(makeBank("Incoming"), 7);
    const Bytes legacy = legacyBank(makeBank("Incoming"), 36);
    const std::size_t lastValue = valueRecordOffset(31, 35) + 24;
    return {
        {"empty", {}, false},
        {"3 bytes", cut(block, 3), false},
        {"header cut short", cut(block, 40), true},
        {"last byte missing", cut(block, block.size() - 1), true},
        {"wrong identifier", with(block, 0, 0x12345678), false},
        {"preset kind", withKind(block, PresetBlock::kKindPreset), true},
        {"records size beyond the file", with(block, 21, 42240 + 1), true},
        {"records size negative", with(block, 21, minus(-42240)), true},
        {"record count negative", with(block, 13, minus(-1)), true},
        {"record count beyond the records", with(block, 13, 1185), true},
        {"last value above 1", withFloat(block, lastValue, 1.0001f), true},
        {"legacy without values", cut(legacy, 5 + 32 * 24), true},
        {"legacy shorter than its names", cut(legacy, 100), true},
        {"legacy value below 0", withFloat(legacy, 5 + 31 * (24 + 144) + 24, -1.0f), true},
    };
}

// A refused load leaves the bank, the selection and the preset bar as they
// were and tells nobody.
inline void expectUnchanged(TestEffect& effect, const PresetBank& bank, int current)
{
    EXPECT_TRUE(sameBank(effect.bank(), bank));
    EXPECT_EQ(effect.getCurrentPreset(), current);
    EXPECT_TRUE(effect.hostCalls.empty());
    EXPECT_TRUE(effect.paramCalls.empty());
    EXPECT_TRUE(effect.editorObject->menuNames.empty());
    EXPECT_TRUE(effect.editorObject->shownNames.empty());
}

} // namespace storetest
