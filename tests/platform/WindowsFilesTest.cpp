// The Windows file operations and the shell opener (Windows only): wide
// paths from UTF-8, whole-or-nothing replacement, bounded reads, and the
// shell's answers mapped onto the opener's results.
#if defined(_WIN32)

#include "platform/AtomicFile.h"
#include "platform/WholeFile.h"
#include "platform/windows/ShellDocumentOpener.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the temporary folder, removed with its content.
class TempFolder
{
  public:
    // The folder name joins the process id with a counter shared by every TempFolder in the
    // process, so folders made in one run, or by test processes running side by side, get
    // different names; for example, the third folder made by process 812 is zyl-test-812-2.
    TempFolder()
    {
        static std::atomic<int> serial{0};
        root = fs::temp_directory_path() / ("zyl-test-" + std::to_string(GetCurrentProcessId()) +
                                            "-" + std::to_string(serial++));
        fs::create_directories(root);
    }
    ~TempFolder()
    {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(root, ec);
    }
    const fs::path& path() const { return root; }
    // UTF-8 text of a path inside the folder, as our code takes it.
    std::string utf8(const fs::path& inside) const
    {
        // u8string gives the path as UTF-8 whatever the system code page is, and copying the
        // char8_t units into std::string gives the byte text the code under test takes.
        const std::u8string text = (root / inside).u8string();
        return std::string(text.begin(), text.end());
    }
    // Lists only the top level; tests compare its size to prove that a save left no temporary file
    // beside its target.
    std::vector<fs::path> entries() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(root))
            names.push_back(entry.path());
        return names;
    }

  private:
    fs::path root;
};

Bytes readFile(const fs::path& path)
{
    // Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Stands in for the rename step and always fails, so a save breaks down after its temporary file
// is written.
int failingRename(const char*, const char*)
{
    return -1;
}

} // namespace

TEST(WindowsAtomicFile, WritesAndReplacesWithoutLeavingTemporaries)
{
    TempFolder dir;
    const std::string target = dir.utf8("bank.zyw");
    const Bytes first(42281, 0x38);
    ASSERT_TRUE(AtomicFile().write(target.c_str(), first));
    EXPECT_EQ(readFile(dir.path() / "bank.zyw"), first);

    const Bytes second = {1, 2, 3};
    ASSERT_TRUE(AtomicFile().write(target.c_str(), second));
    EXPECT_EQ(readFile(dir.path() / "bank.zyw"), second);
    // Exactly one entry means neither save left its temporary behind.
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(WindowsAtomicFile, FailedRenameKeepsTheOldContent)
{
    TempFolder dir;
    const Bytes old = {9, 9, 9, 9};
    writeFile(dir.path() / "preset.zyl", old);
    const std::string target = dir.utf8("preset.zyl");
    // The injected rename fails, so the save must report false, leave the old bytes, and remove
    // its own temporary; the count of one below checks the last part.
    EXPECT_FALSE(AtomicFile(&failingRename).write(target.c_str(), Bytes(100, 1)));
    EXPECT_EQ(readFile(dir.path() / "preset.zyl"), old);
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(WindowsAtomicFile, RefusesWhatItMayNotReplace)
{
    TempFolder dir;
    const Bytes old = {4, 5, 6};
    writeFile(dir.path() / "locked.zyl", old);
    SetFileAttributesW((dir.path() / "locked.zyl").c_str(), FILE_ATTRIBUTE_READONLY);
    fs::create_directories(dir.path() / "folder.zyl");
    const std::string locked = dir.utf8("locked.zyl");
    const std::string folder = dir.utf8("folder.zyl");
    const std::string missingFolder = dir.utf8("missing\\preset.zyl");

    EXPECT_FALSE(AtomicFile().write(locked.c_str(), Bytes(3, 0)));
    EXPECT_EQ(readFile(dir.path() / "locked.zyl"), old);
    EXPECT_FALSE(AtomicFile().write(folder.c_str(), Bytes(3, 0)));
    EXPECT_FALSE(AtomicFile().write(missingFolder.c_str(), Bytes(3, 0)));
    EXPECT_FALSE(AtomicFile().write("", Bytes(3, 0)));
    EXPECT_FALSE(AtomicFile().write(nullptr, Bytes(3, 0)));
    // The two entries are locked.zyl and folder.zyl: no refused write created a file, and no
    // missing folder was made.
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(WindowsAtomicFile, PathsAreUtf8WithEitherSeparator)
{
    TempFolder dir;
    fs::create_directories(dir.path() / L"Pr\u00E9sets \u20AC");
    // UTF-8 of "Présets €", then a forward slash before the name.
    const std::string target = dir.utf8("") + "Pr\xC3\xA9sets \xE2\x82\xAC/Bright.zyl";
    const Bytes bytes = {0x5A, 0x74, 0x37, 0x6B, 0x22};
    ASSERT_TRUE(AtomicFile().write(target.c_str(), bytes));
    // Wide literals find the file only if the UTF-8 text was converted to the right wide name
    // rather than read as code-page bytes.
    EXPECT_EQ(readFile(dir.path() / L"Pr\u00E9sets \u20AC" / L"Bright.zyl"), bytes);

    ByteBuffer read;
    // The limit is 1 MiB (1 << 20), and the read goes through the same UTF-8 conversion as the
    // save.
    ASSERT_TRUE(readWholeFile(target.c_str(), 1 << 20, read));
    EXPECT_EQ(Bytes(read.data(), read.data() + read.size()), bytes);
}

TEST(WindowsAtomicFile, SaveRemovesOnlyAbandonedTemporariesOfItsTarget)
{
    TempFolder dir;
    // Find the target's tag from the temporary a failing save leaves
    // for a moment: its name is all we need.
    struct Seen
    {
        // Keeps the base name of the temporary, meaning the text after the last slash or
        // backslash, then fails so the save stops.
        static int rename(const char* from, const char*)
        {
            const std::string path = from;
            name() = path.substr(path.find_last_of("\\/") + 1);
            return -1;
        }
        // A function-local static holds the name because a static member function, passed as a
        // plain function pointer, cannot reach the test's locals.
        static std::string& name()
        {
            static std::string seen;
            return seen;
        }
    };
    const std::string target = dir.utf8("bank.zyw");
    ASSERT_FALSE(AtomicFile(&Seen::rename).write(target.c_str(), Bytes(1, 0)));
    const std::string tag = Seen::name().substr(5, 16); // after ".zyl-"
    // rfind with position 0 matches only at the start, so this checks that the name begins with
    // ".zyl-", the tag and a dash.
    ASSERT_EQ(Seen::name().rfind(".zyl-" + tag + "-", 0), 0u) << Seen::name();

    // No process has pid 4000000000 (Windows pids are far smaller).
    const std::string deadOld = ".zyl-" + tag + "-4000000000-1.tmp";
    const std::string deadFresh = ".zyl-" + tag + "-4000000000-2.tmp";
    const std::string living =
        ".zyl-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-9.tmp";
    const std::string otherTarget = ".zyl-0123456789abcdef-4000000000-1.tmp";
    // Four candidates: a dead process's old and fresh temporaries, this process's own temporary,
    // and an old temporary with another tag.
    for (const std::string& name : {deadOld, deadFresh, living, otherTarget})
        writeFile(dir.path() / name, {1});
    // Opens the file for attribute writes only and moves its last-write time back. A failing
    // ASSERT here returns from the lambda, not from the test.
    const auto age = [&](const std::string& name)
    {
        const HANDLE file = CreateFileW((dir.path() / name).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER ticks;
        ticks.LowPart = now.dwLowDateTime;
        ticks.HighPart = now.dwHighDateTime;
        // FILETIME counts 100 ns ticks, so 3600 × 10,000,000 ticks is one hour.
        ticks.QuadPart -= 3600ULL * 10000000ULL; // an hour ago
        const FILETIME old{ticks.LowPart, ticks.HighPart};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
        CloseHandle(file);
    };
    age(deadOld);
    age(living);
    age(otherTarget);

    // Only deadOld must go: it has the target's tag, a pid no process has, and an old time.
    // deadFresh is too recent, living belongs to this process, and otherTarget has another tag.
    ASSERT_TRUE(AtomicFile().write(target.c_str(), Bytes(3, 7)));
    EXPECT_FALSE(fs::exists(dir.path() / deadOld));
    EXPECT_TRUE(fs::exists(dir.path() / deadFresh));
    EXPECT_TRUE(fs::exists(dir.path() / living));
    EXPECT_TRUE(fs::exists(dir.path() / otherTarget));
    EXPECT_EQ(readFile(dir.path() / "bank.zyw"), Bytes(3, 7));
}

TEST(WindowsWholeFile, ReadsWholeFilesWithinTheLimitOnly)
{
    TempFolder dir;
    const Bytes bytes(1361, 0x22);
    writeFile(dir.path() / "preset.zyl", bytes);
    writeFile(dir.path() / "empty.zyl", {});
    fs::create_directories(dir.path() / "folder");
    const std::string preset = dir.utf8("preset.zyl");
    const std::string empty = dir.utf8("empty.zyl");
    const std::string folder = dir.utf8("folder");
    const std::string missing = dir.utf8("missing.zyl");

    ByteBuffer read;
    ASSERT_TRUE(readWholeFile(preset.c_str(), bytes.size(), read));
    EXPECT_EQ(Bytes(read.data(), read.data() + read.size()), bytes);
    // A limit one byte below the file size fails and must leave the buffer empty.
    EXPECT_FALSE(readWholeFile(preset.c_str(), bytes.size() - 1, read));
    EXPECT_EQ(read.size(), 0u);
    // An empty file is read successfully under any limit.
    EXPECT_TRUE(readWholeFile(empty.c_str(), 10, read));
    EXPECT_EQ(read.size(), 0u);
    EXPECT_FALSE(readWholeFile(folder.c_str(), 1 << 20, read));
    EXPECT_FALSE(readWholeFile(missing.c_str(), 1 << 20, read));
    EXPECT_FALSE(readWholeFile("", 1 << 20, read));
    // A lone 0xC3 lead byte followed by a space is not valid UTF-8, so the path cannot be
    // converted.
    EXPECT_FALSE(readWholeFile("bad \xC3 byte", 1 << 20, read));
}

namespace
{

// Records the last shell call; only the presence of the parameters and folder arguments is noted,
// not their text.
struct ShellCall
{
    int count = 0;
    std::wstring verb;
    std::wstring file;
    bool parameters = false;
    bool folder = false;
    INT show = 0;
};
// Globals, because fakeShell must match the shell function's plain signature and cannot carry
// state.
ShellCall shellCall;
std::intptr_t shellAnswer = 0;

HINSTANCE WINAPI fakeShell(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                           INT show)
{
    ++shellCall.count;
    shellCall.verb = verb != nullptr ? verb : L"";
    shellCall.file = file != nullptr ? file : L"";
    shellCall.parameters = parameters != nullptr;
    shellCall.folder = folder != nullptr;
    shellCall.show = show;
    // Like ShellExecuteW, the status code comes back inside the HINSTANCE.
    return reinterpret_cast<HINSTANCE>(shellAnswer);
}

} // namespace

TEST(ShellDocumentOpener, ShellAnswersBecomeResults)
{
    struct Row
    {
        std::intptr_t answer;
        DocumentOpener::Result result;
    };
    // By the ShellExecute convention, values above 32 mean success. 31 (SE_ERR_NOASSOC) means no
    // associated application, and 32 or below is an error; the rows check both sides of that
    // bound.
    const Row rows[] = {
        {42, DocumentOpener::Result::Opened},
        {33, DocumentOpener::Result::Opened},
        {SE_ERR_NOASSOC, DocumentOpener::Result::NoApplication}, // 31
        {32, DocumentOpener::Result::Failed},
        {SE_ERR_FNF, DocumentOpener::Result::Failed},
        {0, DocumentOpener::Result::Failed},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.answer);
        // Reset for each row so that a count of 1 proves exactly one shell call per open.
        shellCall = {};
        shellAnswer = row.answer;
        ShellDocumentOpener opener(&fakeShell);
        EXPECT_EQ(opener.open("C:\\Manual \xE2\x82\xAC.pdf"), row.result);
        EXPECT_EQ(shellCall.count, 1);
        EXPECT_EQ(shellCall.verb, L"open");
        // The three UTF-8 bytes of the euro sign must arrive as one wide character.
        EXPECT_EQ(shellCall.file, L"C:\\Manual \u20AC.pdf");
        EXPECT_FALSE(shellCall.parameters);
        EXPECT_FALSE(shellCall.folder);
        EXPECT_EQ(shellCall.show, SW_SHOW);
    }
}

TEST(ShellDocumentOpener, EmptyOrInvalidPathFailsWithoutTheShell)
{
    shellCall = {};
    shellAnswer = 42;
    ShellDocumentOpener opener(&fakeShell);
    EXPECT_EQ(opener.open(""), DocumentOpener::Result::Failed);
    EXPECT_EQ(opener.open(nullptr), DocumentOpener::Result::Failed);
    EXPECT_EQ(opener.open("bad \xC3 byte"), DocumentOpener::Result::Failed);
    // None of the three paths reached the shell.
    EXPECT_EQ(shellCall.count, 0);
}

TEST(ShellDocumentOpener, MissingManualFailsThroughTheRealShell)
{
    TempFolder dir;
    const std::string missing = dir.utf8("missing-manual.pdf");
    // Uses the real shell; a missing file must give Failed, not NoApplication.
    auto opener = createDocumentOpener();
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->open(missing.c_str()), DocumentOpener::Result::Failed);
}

#endif
