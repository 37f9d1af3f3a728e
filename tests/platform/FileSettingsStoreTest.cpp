/*
 * Tests FileSettingsStore, which keeps each named setting as one file in a per-user configuration
 * folder derived from XDG_CONFIG_HOME or HOME. The fixture points both variables into a temporary
 * folder, so every path the store touches lies inside it. Each test checks the files on disk as
 * well as the store's answers. A store built with an AtomicFile whose rename always fails shows
 * that a failed write keeps the previous value. Names are checked for every operation, and every
 * read is bounded by the caller's cap or buffer size.
 */
#include "platform/linux/FileSettingsStore.h"
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace
{

using testfs::Bytes;
using testfs::ScopedEnv;
using testfs::TempFolder;

// Copies a ByteBuffer into a vector so gtest can compare it with the expected bytes and print any
// difference.
Bytes bytesOf(const ByteBuffer& b)
{
    return Bytes(b.data(), b.data() + b.size());
}

// Returns a non-owning view that is valid only while b lives; each call here uses it within one
// full expression.
std::span<const std::uint8_t> view(const Bytes& b)
{
    return {b.data(), b.size()};
}

// Replacement rename that always reports failure, so AtomicFile's final step fails.
int failingRename(const char*, const char*)
{
    return -1;
}

// Every test gets its own configuration home; the real one is never seen.
class FileSettingsStoreTest : public ::testing::Test
{
  protected:
    TempFolder dir_;
    // Members are built in declaration order, so dir_ exists before the two variables point into
    // it, and store_ is made after both are set. Destruction runs in reverse, restoring the
    // variables before the folder is removed.
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    ScopedEnv home_{"HOME", (dir_.path() / "home").string()};
    // The trailing slash matches the exact form folder() must return, because the first case
    // compares with this string.
    std::string folder_ = dir_ / "config/Zyl-sonics/ZylTVL1/";
    FileSettingsStore store_;
};

TEST_F(FileSettingsStoreTest, FolderFollowsTheEnvironment)
{
    const std::string underHome = dir_ / "home/.config/Zyl-sonics/ZylTVL1/";
    struct Case
    {
        const char* what;
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        std::optional<std::string> expected;
    } cases[] = {
        {"absolute XDG_CONFIG_HOME", dir_ / "config", dir_ / "home", folder_},
        {"relative XDG_CONFIG_HOME", std::string("config"), dir_ / "home", underHome},
        {"empty XDG_CONFIG_HOME", std::string(), dir_ / "home", underHome},
        {"no XDG_CONFIG_HOME", std::nullopt, dir_ / "home", underHome},
        {"no usable variable", std::nullopt, std::string("home"), std::nullopt},
        {"no variable at all", std::nullopt, std::nullopt, std::nullopt},
    };
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of HOME/.config. A relative HOME
    // yields no folder, and so does having neither variable.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
        ScopedEnv homeVar("HOME", c.home);
        char path[PATH_MAX];
        // folder() returns true only when it found a folder. On false, path must still be an empty
        // string, because the next check reads it in every case.
        EXPECT_EQ(FileSettingsStore::folder(path, sizeof path), c.expected.has_value());
        EXPECT_EQ(std::string(path), c.expected.value_or(""));
    }
}

TEST_F(FileSettingsStoreTest, BinaryValueIsOneFileHoldingItsBytes)
{
    const Bytes value{0x6B, 0x37, 0x74, 0x5A, 0x38, 0, 0, 1};
    ASSERT_TRUE(store_.writeBinary("DefaultBank", view(value)));
    EXPECT_EQ(testfs::readBytes(folder_ + "DefaultBank"), value);
    EXPECT_EQ(testfs::entries(folder_), std::vector<std::string>{"DefaultBank"});

    ByteBuffer out;
    ASSERT_TRUE(store_.readBinary("DefaultBank", value.size(), out));
    EXPECT_EQ(bytesOf(out), value);
    // A cap one byte below the value's size fails and leaves out empty; a name never written also
    // fails.
    EXPECT_FALSE(store_.readBinary("DefaultBank", value.size() - 1, out));
    EXPECT_EQ(out.size(), 0u);
    EXPECT_FALSE(store_.readBinary("MemoA", 100, out));

    struct stat info;
    ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
    // The folder the store creates must be private to its owner, mode 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FileSettingsStoreTest, StringIsStoredAsUtf8WithoutTerminator)
{
    // The string contains non-ASCII UTF-8 bytes, and it is split into two literals so the hex
    // escape ends where intended.
    const char* text = "/home/\xC3\xBC"
                       "ser/Presets/";
    ASSERT_TRUE(store_.writeString("CurrDir", text));
    const Bytes onDisk = testfs::readBytes(folder_ + "CurrDir");
    // The file holds exactly the text's bytes, with no terminating NUL.
    EXPECT_EQ(std::string(onDisk.begin(), onDisk.end()), text);

    char out[257];
    // A 257-byte buffer leaves room for 256 bytes of text plus the terminator.
    ASSERT_TRUE(store_.readString("CurrDir", out, sizeof out));
    EXPECT_STREQ(out, text);
}

TEST_F(FileSettingsStoreTest, StringThatDoesNotFitOrIsNoTextReadsEmpty)
{
    std::filesystem::create_directories(folder_);
    // A 256-byte value just fits the 257-byte buffer with its terminator and 257 bytes do not. Any
    // NUL in the file, even a trailing one, makes the value unreadable as text.
    struct Case
    {
        const char* what;
        Bytes value;
        bool readable;
    } cases[] = {
        {"fills the buffer exactly", Bytes(256, 'a'), true},
        {"one byte too long", Bytes(257, 'a'), false},
        {"empty", Bytes{}, true},
        {"a NUL inside", Bytes{'a', 0, 'b'}, false},
        {"a trailing NUL", Bytes{'a', 'b', 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testfs::writeBytes(folder_ + "CurrBank", c.value);
        char out[257];
        // Filling the buffer with 'x' first shows that a refused read still terminates at out[0],
        // so the caller sees an empty string instead of stale bytes.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(store_.readString("CurrBank", out, sizeof out), c.readable);
        EXPECT_EQ(std::string(out), c.readable ? std::string(c.value.begin(), c.value.end()) : "");
    }
    // A missing value also clears the caller's buffer, turning "old" into "".
    char out[4] = "old";
    EXPECT_FALSE(store_.readString("CurrPreset", out, sizeof out)); // missing
    EXPECT_STREQ(out, "");
}

TEST_F(FileSettingsStoreTest, EraseRemovesTheValueAndToleratesAMissingOne)
{
    ASSERT_TRUE(store_.writeBinary("MemoB", view(Bytes{1, 2, 3})));
    EXPECT_TRUE(store_.erase("MemoB"));
    ByteBuffer out;
    EXPECT_FALSE(store_.readBinary("MemoB", 100, out));
    // Erasing a value that is already gone still returns true.
    EXPECT_TRUE(store_.erase("MemoB"));
}

TEST_F(FileSettingsStoreTest, NamesThatAreNotPlainWordsAreRefused)
{
    ASSERT_TRUE(store_.writeString("CurrDir", "kept"));
    // Empty names, path separators, parent references, a leading dot and a space are each refused
    // by all five operations.
    for (const char* name : {"", "../CurrDir", "a/b", ".hidden", "Curr Dir"})
    {
        SCOPED_TRACE(name);
        ByteBuffer out;
        char text[8];
        EXPECT_FALSE(store_.writeBinary(name, view(Bytes{1})));
        EXPECT_FALSE(store_.writeString(name, "x"));
        EXPECT_FALSE(store_.readBinary(name, 100, out));
        EXPECT_FALSE(store_.readString(name, text, sizeof text));
        EXPECT_FALSE(store_.erase(name));
    }
    EXPECT_FALSE(store_.writeBinary(nullptr, view(Bytes{1})));
    // Only the value written before the loop exists, and the configuration home holds only the
    // store's own folder, so no refused name created anything anywhere.
    EXPECT_EQ(testfs::entries(folder_), std::vector<std::string>{"CurrDir"});
    EXPECT_EQ(testfs::entries(dir_.path() / "config"), std::vector<std::string>{"Zyl-sonics"});
}

TEST_F(FileSettingsStoreTest, FailedWriteKeepsThePreviousValue)
{
    const Bytes old{1, 2, 3, 4, 5};
    ASSERT_TRUE(store_.writeBinary("MemoA", view(old)));
    // This second store uses the same folder but fails every rename.
    FileSettingsStore failing{AtomicFile(failingRename)};
    // The 1361 bytes are more than the old 5, so an in-place partial write would show in the
    // read-back.
    EXPECT_FALSE(failing.writeBinary("MemoA", view(Bytes(1361, 9))));
    EXPECT_FALSE(failing.writeString("MemoA", "text"));
    EXPECT_EQ(testfs::readBytes(folder_ + "MemoA"), old);
    EXPECT_EQ(testfs::entries(folder_), std::vector<std::string>{"MemoA"});
}

TEST_F(FileSettingsStoreTest, UnusableConfigurationHomeFailsQuietly)
{
    testfs::writeBytes(dir_ / "file", {1});
    // With no folder creatable under this path, every operation must fail, readString still clears
    // its buffer, and the file keeps its single byte. The fixture's value returns when this object
    // goes out of scope.
    ScopedEnv blocked("XDG_CONFIG_HOME", dir_ / "file"); // a file where a folder should be
    ByteBuffer out;
    char text[8] = "old";
    EXPECT_FALSE(store_.writeBinary("MemoA", view(Bytes{1})));
    EXPECT_FALSE(store_.readBinary("MemoA", 100, out));
    EXPECT_FALSE(store_.readString("CurrDir", text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(store_.erase("MemoA"));
    EXPECT_EQ(testfs::readBytes(dir_ / "file"), Bytes{1});
}

} // namespace
