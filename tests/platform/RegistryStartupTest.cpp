// The built plug-in DLL against the user's registry key (Windows only): a
// new instance starts from the stored default bank and preset, and a
// missing key, a missing value or a damaged one leaves the factory bank.
// The key belongs to the Wine prefix of the build folder, never a user's.
#if defined(_WIN32)

#include "vst/host/PluginHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

constexpr const wchar_t* kKey = L"SOFTWARE\\Zyl-sonics\\ZylTVL1";
constexpr std::size_t kChunkPrefix = 8; // the bank block follows it
constexpr std::size_t kHeaderSize = 41;
constexpr std::size_t kKindOffset = 4;
constexpr std::size_t kCountOffset = 13;
constexpr std::size_t kCurrentOffset = 17;
constexpr std::size_t kRecordsSizeOffset = 21;
constexpr std::size_t kRecordHead = 12;
constexpr std::uint8_t kKindPreset = 0x22;
// Records: a 12-byte head (type, payload size, slot) and the payload; a
// name payload starts with the 24-byte name, a value payload is index, 0,
// 0, value, 0.
constexpr std::uint32_t kRecordName = 0;
constexpr std::uint32_t kRecordValue = 1;
constexpr std::size_t kNameBytes = 24;
constexpr std::size_t kValueOffset = 12;
constexpr VstInt32 kEditedParameter = 10; // stored per slot, unlike the global ones

std::uint32_t word(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

void putWord(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

void writeValue(const wchar_t* name, const Bytes& bytes)
{
    HKEY key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

std::unique_ptr<PluginHost> newInstance()
{
    auto host = std::make_unique<PluginHost>();
    if (!host->load(ZYL_PLUGIN_PATH))
    {
        ADD_FAILURE() << host->error();
        return nullptr;
    }
    return host;
}

// The single-preset block of one slot, cut out of a bank block: the bank's
// header with the preset kind, then that slot's records.
Bytes presetBlockOf(const Bytes& bank, std::uint32_t slot)
{
    Bytes records;
    std::uint32_t count = 0;
    const std::size_t end = kHeaderSize + word(bank, kRecordsSizeOffset);
    for (std::size_t at = kHeaderSize; at + kRecordHead <= end;)
    {
        const std::size_t size = kRecordHead + word(bank, at + 4);
        if (word(bank, at + 8) == slot)
        {
            records.insert(records.end(), bank.begin() + at, bank.begin() + at + size);
            ++count;
        }
        at += size;
    }
    Bytes block(bank.begin(), bank.begin() + kHeaderSize);
    block[kKindOffset] = kKindPreset;
    putWord(block, kCountOffset, count);
    putWord(block, kCurrentOffset, 0);
    putWord(block, kRecordsSizeOffset, static_cast<std::uint32_t>(records.size()));
    block.insert(block.end(), records.begin(), records.end());
    return block;
}

class RegistryStartup : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        auto factory = newInstance();
        ASSERT_TRUE(factory);
        factoryChunk = factory->getChunk();
        ASSERT_GT(factoryChunk.size(), kChunkPrefix + kHeaderSize);
        ASSERT_TRUE(factory->programNameIndexed(3, factoryName3));

        // The factory bank with slot 3 renamed, one of its values changed,
        // and slot 3 current. (A host sees one program, so the bytes are
        // edited rather than the slot selected.)
        editedBank.assign(factoryChunk.begin() + kChunkPrefix, factoryChunk.end());
        putWord(editedBank, kCurrentOffset, 3);
        bool named = false, valued = false;
        const std::size_t end = kHeaderSize + word(editedBank, kRecordsSizeOffset);
        for (std::size_t at = kHeaderSize; at + kRecordHead <= end;
             at += kRecordHead + word(editedBank, at + 4))
        {
            if (word(editedBank, at + 8) != 3) continue;
            const std::size_t payload = at + kRecordHead;
            if (word(editedBank, at) == kRecordName)
            {
                const char name[kNameBytes] = "From the registry";
                std::memcpy(editedBank.data() + payload, name, sizeof name);
                named = true;
            }
            else if (word(editedBank, at) == kRecordValue &&
                     word(editedBank, payload) == static_cast<std::uint32_t>(kEditedParameter))
            {
                const float value = 0.25f;
                std::memcpy(editedBank.data() + payload + kValueOffset, &value, sizeof value);
                valued = true;
            }
        }
        ASSERT_TRUE(named && valued);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    Bytes factoryChunk;
    std::string factoryName3;
    Bytes editedBank;
};

} // namespace

TEST_F(RegistryStartup, StoredDefaultBankIsLoadedWithSlotZeroSelected)
{
    writeValue(L"DefaultBank", editedBank);
    auto host = newInstance();
    ASSERT_TRUE(host);
    std::string name;
    ASSERT_TRUE(host->programNameIndexed(3, name));
    EXPECT_EQ(name, "From the registry");
    EXPECT_EQ(host->dispatch(effGetProgram), 0);

    Bytes expected = editedBank;
    putWord(expected, kCurrentOffset, 0);
    const Bytes chunk = host->getChunk();
    EXPECT_EQ(Bytes(chunk.begin() + kChunkPrefix, chunk.end()), expected);
}

TEST_F(RegistryStartup, StoredDefaultPresetReplacesSlotZero)
{
    writeValue(L"DefaultPreset", presetBlockOf(editedBank, 3));
    auto host = newInstance();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->dispatch(effGetProgram), 0);
    EXPECT_EQ(host->programName(), "From the registry");
    EXPECT_FLOAT_EQ(host->getParameter(kEditedParameter), 0.25f);
    std::string name;
    ASSERT_TRUE(host->programNameIndexed(3, name));
    EXPECT_EQ(name, factoryName3);
}

TEST_F(RegistryStartup, MissingOrDamagedValuesLeaveTheFactoryBank)
{
    Bytes swappedKind = editedBank;
    swappedKind[kKindOffset] = kKindPreset; // a preset kind where a bank belongs
    const struct
    {
        const char* what;
        Bytes bank;
        Bytes preset;
    } rows[] = {
        {"no values", {}, {}},
        {"3-byte values", {0x6B, 0x37, 0x74}, {0x6B, 0x37, 0x74}},
        {"wrong identifier", Bytes(editedBank.size(), 0x55), Bytes(200, 0x55)},
        {"bank cut short", Bytes(editedBank.begin(), editedBank.begin() + 1000), {}},
        {"wrong kinds", swappedKind, editedBank},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        if (!row.bank.empty()) writeValue(L"DefaultBank", row.bank);
        if (!row.preset.empty()) writeValue(L"DefaultPreset", row.preset);
        auto host = newInstance();
        ASSERT_TRUE(host);
        EXPECT_EQ(host->getChunk(), factoryChunk);
    }
}

#endif
