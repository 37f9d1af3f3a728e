// The registry store (Windows only): values land in the key with the stated
// types and sizes, and every read stays bounded whatever the key holds.
#if defined(_WIN32)

#include "platform/windows/RegistrySettingsStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A key separate from the store's real key. SetUp and TearDown delete it with all its values, so
// each test starts and ends without it.
constexpr const wchar_t* kTestKey = L"SOFTWARE\\Zyl-sonics\\ZylTVL1-test";

// A value exactly as the registry holds it; exists stays false when the key or value cannot be
// read.
struct RawValue
{
    bool exists = false;
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> bytes;
};

// Reads a value straight from the registry, bypassing the store. The first query fetches only the
// type and size, and the second fills a buffer of that size. If the key cannot be opened, the
// result has exists false and no bytes.
RawValue readRaw(const wchar_t* keyPath, const wchar_t* name)
{
    RawValue value;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS)
    {
        value.bytes.resize(size);
        value.exists = RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(),
                                        &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return value;
}

// Plants a raw value of any type in the test key, creating the key if needed, so tests can feed
// the store data it would never write itself. A failed ASSERT_EQ here returns only from writeRaw.
void writeRaw(const wchar_t* name, DWORD type, const void* bytes, DWORD size)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(bytes), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class RegistryStoreTest : public ::testing::Test
{
  protected:
    // RegDeleteTreeW removes the key with every value; its failure when the key is absent is
    // ignored.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

    // The store is opened on the test key, so the real settings key stays untouched by fixture
    // tests.
    RegistrySettingsStore store{HKEY_CURRENT_USER, kTestKey};
};

} // namespace

// The user store is checked on the real key: a probe value is written, read back raw, then erased,
// so the key is left as it was.
TEST(RegistryStoreKey, UserStoreIsTheProductKeyUnderTheCurrentUser)
{
    EXPECT_STREQ(RegistrySettingsStore::kKeyPath, L"SOFTWARE\\Zyl-sonics\\ZylTVL1");
    auto store = createUserSettingsStore();
    ASSERT_NE(store, nullptr);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(store->writeBinary("ZylStoreProbe", bytes));
    const RawValue raw = readRaw(L"SOFTWARE\\Zyl-sonics\\ZylTVL1", L"ZylStoreProbe");
    EXPECT_TRUE(raw.exists);
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(raw.bytes, std::vector<std::uint8_t>(bytes, bytes + sizeof bytes));
    EXPECT_TRUE(store->erase("ZylStoreProbe"));
    EXPECT_FALSE(readRaw(L"SOFTWARE\\Zyl-sonics\\ZylTVL1", L"ZylStoreProbe").exists);
}

TEST_F(RegistryStoreTest, BlocksAreBinaryValuesOfTheirExactLength)
{
    // Each byte is i*7 truncated to 8 bits, so a shifted or cut copy of the value would compare
    // unequal.
    std::vector<std::uint8_t> block(42281);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(store.writeBinary("DefaultBank", block));

    const RawValue raw = readRaw(kTestKey, L"DefaultBank");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(raw.bytes, block);

    ByteBuffer read;
    // The cap of 1 << 20 (1048576 bytes) is far above the value's size.
    ASSERT_TRUE(store.readBinary("DefaultBank", 1 << 20, read));
    EXPECT_EQ(std::vector<std::uint8_t>(read.data(), read.data() + read.size()), block);
    // A value larger than the reader's limit is refused before it is read.
    EXPECT_FALSE(store.readBinary("DefaultBank", block.size() - 1, read));
    // A refused read also empties the buffer.
    EXPECT_EQ(read.size(), 0u);
}

TEST_F(RegistryStoreTest, ShortValueIsReadAsItIs)
{
    // Judging a 3-byte memory is the preset reader's work: the store hands
    // over exactly the 3 bytes and nothing beyond them.
    const std::uint8_t bytes[] = {0x5A, 0x74, 0x37};
    writeRaw(L"MemoB", REG_BINARY, bytes, sizeof bytes);
    ByteBuffer read;
    ASSERT_TRUE(store.readBinary("MemoB", 1 << 20, read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(std::memcmp(read.data(), bytes, 3), 0);
}

TEST_F(RegistryStoreTest, TextsAreWideStringsWithTheirTerminator)
{
    const char* folder = "C:\\Presets\\Bright \xC3\xBC\xE2\x82\xAC\\"; // ü and € in UTF-8
    ASSERT_TRUE(store.writeString("CurrDir", folder));

    const RawValue raw = readRaw(kTestKey, L"CurrDir");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = L"C:\\Presets\\Bright \u00FC\u20AC\\";
    // REG_SZ stores UTF-16 units plus a terminator. The expected text has 21 units, so 22 units of
    // 2 bytes make 44 bytes, and the € is one unit although it takes three UTF-8 bytes.
    ASSERT_EQ(raw.bytes.size(), (expected.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(std::memcmp(raw.bytes.data(), expected.c_str(), raw.bytes.size()), 0);

    char text[257];
    ASSERT_TRUE(store.readString("CurrDir", text, sizeof text));
    // Reading converts back to the same UTF-8 bytes that were written.
    EXPECT_STREQ(text, folder);

    ASSERT_TRUE(store.writeString("CurrBank", ""));
    // An empty text is stored as nothing but its terminator, one wchar_t.
    EXPECT_EQ(readRaw(kTestKey, L"CurrBank").bytes.size(), sizeof(wchar_t));
    std::strcpy(text, "old");
    EXPECT_TRUE(store.readString("CurrBank", text, sizeof text));
    EXPECT_STREQ(text, "");
}

TEST_F(RegistryStoreTest, StoredStringsAreReadWithinTheirBytes)
{
    struct Row
    {
        const char* what;
        std::vector<wchar_t> units; // stored exactly, no terminator added
        DWORD extraByte;            // 1: one odd byte after the units
        bool ok;
        const char* text;
    };
    // Each row plants bytes the store would not write itself. The read must stay within the value,
    // drop a trailing odd byte, stop at the first NUL, and refuse a lone high surrogate, which has
    // no UTF-8 form.
    const Row rows[] = {
        {"terminated", {L'a', L'b', L'c', 0}, 0, true, "abc"},
        {"without terminator", {L'a', L'b', L'c'}, 0, true, "abc"},
        {"odd byte count", {L'a', L'b'}, 1, true, "ab"},
        {"stops at the first NUL", {L'a', 0, L'b', L'c', 0}, 0, true, "a"},
        {"empty value", {}, 0, true, ""},
        {"lone surrogate", {L'a', static_cast<wchar_t>(0xD800), L'b'}, 0, false, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Filling with 0x41 first makes the odd extra byte nonzero, so it cannot act as a
        // terminator.
        std::vector<std::uint8_t> bytes(row.units.size() * sizeof(wchar_t) + row.extraByte, 0x41);
        if (!row.units.empty())
            std::memcpy(bytes.data(), row.units.data(), row.units.size() * sizeof(wchar_t));
        writeRaw(L"CurrPreset", REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
        // "previous" must be overwritten in every row, with "" when the read fails.
        char text[16] = "previous";
        EXPECT_EQ(store.readString("CurrPreset", text, sizeof text), row.ok);
        EXPECT_STREQ(text, row.text);
    }
}

TEST_F(RegistryStoreTest, TextThatDoesNotFitReadsEmpty)
{
    // 256 characters plus the terminator exactly fill the 257-byte buffer; the 257-character text
    // below is stored but cannot be read.
    const std::string fits(256, 'x');
    ASSERT_TRUE(store.writeString("CurrDir", fits.c_str()));
    char text[257];
    ASSERT_TRUE(store.readString("CurrDir", text, sizeof text));
    EXPECT_EQ(std::string(text), fits);

    const std::string tooLong(257, 'x');
    ASSERT_TRUE(store.writeString("CurrDir", tooLong.c_str()));
    std::strcpy(text, "previous");
    EXPECT_FALSE(store.readString("CurrDir", text, sizeof text));
    EXPECT_STREQ(text, "");

    // Two UTF-8 bytes per character: 200 characters need 400 bytes.
    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "\xC3\xBC";
    ASSERT_TRUE(store.writeString("CurrDir", wide.c_str()));
    std::strcpy(text, "previous");
    // 200 characters become 400 UTF-8 bytes, more than the buffer, so the limit counts UTF-8
    // bytes, not characters.
    EXPECT_FALSE(store.readString("CurrDir", text, sizeof text));
    EXPECT_STREQ(text, "");
}

TEST_F(RegistryStoreTest, MissingKeyOrValueReadsNothing)
{
    ByteBuffer read;
    char text[32] = "previous";
    EXPECT_FALSE(store.readBinary("DefaultPreset", 1 << 20, read));
    // A failed text read clears the buffer even when the value is simply missing.
    EXPECT_FALSE(store.readString("ManualPath", text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(store.erase("DefaultPreset")); // gone already
    EXPECT_FALSE(readRaw(kTestKey, L"DefaultPreset").exists);

    const std::uint8_t bytes[] = {1};
    // Another value makes the key exist, so the store must report the value itself as missing, not
    // only the key.
    writeRaw(L"Other", REG_BINARY, bytes, 1);
    EXPECT_FALSE(store.readBinary("DefaultPreset", 1 << 20, read));
    EXPECT_TRUE(store.erase("DefaultPreset"));
}

TEST_F(RegistryStoreTest, ValueOfAnotherTypeIsNotRead)
{
    const DWORD number = 7;
    // A value of the wrong registry type is refused even when its bytes would fit: REG_DWORD for
    // readBinary, and REG_BINARY for readString.
    writeRaw(L"MemoA", REG_DWORD, &number, sizeof number);
    ByteBuffer read;
    EXPECT_FALSE(store.readBinary("MemoA", 1 << 20, read));

    const std::uint8_t bytes[] = {'a', 0, 'b', 0, 0, 0};
    writeRaw(L"CurrBank", REG_BINARY, bytes, sizeof bytes);
    char text[16] = "previous";
    EXPECT_FALSE(store.readString("CurrBank", text, sizeof text));
    EXPECT_STREQ(text, "");
}

TEST_F(RegistryStoreTest, EraseRemovesOnlyThatValue)
{
    const std::uint8_t bytes[] = {9, 8, 7, 6, 5};
    ASSERT_TRUE(store.writeBinary("DefaultBank", bytes));
    ASSERT_TRUE(store.writeBinary("DefaultPreset", bytes));
    // Erasing one value must leave its neighbour in the same key.
    EXPECT_TRUE(store.erase("DefaultBank"));
    EXPECT_FALSE(readRaw(kTestKey, L"DefaultBank").exists);
    EXPECT_TRUE(readRaw(kTestKey, L"DefaultPreset").exists);
}

TEST_F(RegistryStoreTest, InvalidNamesAndTextsWriteNothing)
{
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    // An empty or null name, a null text and a UTF-8 sequence cut short are all refused, and
    // CurrDir never appears in the key.
    EXPECT_FALSE(store.writeBinary("", bytes));
    EXPECT_FALSE(store.writeBinary(nullptr, bytes));
    EXPECT_FALSE(store.writeString("CurrDir", nullptr));
    EXPECT_FALSE(store.writeString("CurrDir", "bad \xC3 byte")); // cut UTF-8 sequence
    EXPECT_FALSE(readRaw(kTestKey, L"CurrDir").exists);
}

#endif
