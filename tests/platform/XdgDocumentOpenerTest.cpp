// Opening the manual through xdg-utils: fake xdg-open and xdg-mime scripts
// in a scratch folder stand in for the desktop, and one case asks the real
// xdg-open where it is installed.

#include "platform/linux/XdgDocumentOpener.h"
#include "TestFolder.h"
#include "platform/linux/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using Result = DocumentOpener::Result;
using testfs::TempFolder;

// A scratch desktop: bin/ holds the fake programs, each of which notes its
// arguments (NUL-separated) in <name>.args beside bin/ when run.
class FakeDesktop
{
  public:
    // bin/ is created at once, so bin() names an existing folder even when no program is added, as
    // in FailsWhenXdgOpenIsMissing.
    FakeDesktop() { std::filesystem::create_directory(folder_.path() / "bin"); }

    // body runs after the arguments are noted.
    void addProgram(const std::string& name, const std::string& body)
    {
        const std::string script = folder_ / ("bin/" + name);
        // printf '%s\0' "$@" ends each argument with a NUL, so arguments holding spaces, quotes or
        // newlines stay separable. The file is rewritten on every run, so it shows only the last
        // call.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << argsFile(name) << "'\n"
                              << body << "\n";
        // owner_all includes execute permission; without it the opener could not run the script.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    // The arguments file exists only once the script has started.
    bool ran(const std::string& name) const { return std::filesystem::exists(argsFile(name)); }

    // Splits at NUL bytes; for example, "a\0b\0" gives {"a", "b"}. Text after the last NUL is
    // dropped, but every argument the script writes ends in one.
    std::vector<std::string> arguments(const std::string& name) const
    {
        std::vector<std::string> args;
        std::string current;
        for (std::uint8_t byte : testfs::readBytes(argsFile(name)))
        {
            if (byte == 0)
                args.push_back(std::exchange(current, {}));
            else
                current += static_cast<char>(byte);
        }
        return args;
    }

    std::string document(const std::string& name)
    {
        const std::string path = folder_ / name;
        // Three bytes are written so that the document exists for the opener.
        testfs::writeBytes(path, {'z', 'y', 'l'});
        return path;
    }

    std::string bin() const { return folder_ / "bin"; }

  private:
    std::string argsFile(const std::string& name) const { return folder_ / (name + ".args"); }

    TempFolder folder_;
};

bool noChildLeft()
{
    // waitpid(-1, …, WNOHANG) fails with ECHILD only when the process has no child at all, running
    // or unreaped, so any child left over makes this false.
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(XdgDocumentOpener, OutcomeFollowsXdgOpenAndTheTypesDefaultApplication)
{
    struct Case
    {
        const char* name;
        const char* xdgOpen;
        const char* xdgMime; // nullptr: no xdg-mime installed
        Result expected;
    };
    // xdg-open's exit 3 gives NoApplication directly. Exit 4 leads to asking xdg-mime for the file
    // type, then for its default application; an empty answer means NoApplication. In the third
    // case the default query prints nothing, and the reported type carries a charset parameter.
    const Case cases[] = {
        {"opened", "exit 0", "echo viewer.desktop", Result::Opened},
        {"no method at all", "exit 3", "echo viewer.desktop", Result::NoApplication},
        {"opener failed, type without application", "exit 4",
         "[ \"$2\" = filetype ] && echo 'text/html; charset=utf-8'; exit 0", Result::NoApplication},
        {"opener failed, type has an application", "exit 4",
         "[ \"$2\" = filetype ] && echo text/html || echo viewer.desktop", Result::Failed},
        {"opener failed, no xdg-mime to ask", "exit 4", nullptr, Result::Failed},
        {"opener failed, xdg-mime failed", "exit 4", "exit 1", Result::Failed},
        {"syntax error", "exit 1", "exit 0", Result::Failed},
        {"killed", "kill -9 $$", "exit 0", Result::Failed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.addProgram("xdg-open", c.xdgOpen);
        if (c.xdgMime) desktop.addProgram("xdg-mime", c.xdgMime);
        const std::string manual = desktop.document("manual.html");
        EXPECT_EQ(XdgDocumentOpener(desktop.bin()).open(manual.c_str()), c.expected);
        EXPECT_EQ(desktop.arguments("xdg-open"), std::vector<std::string>{manual});
        // The arguments file holds xdg-mime's last call, the default query, which must name the
        // type without its "; charset" parameter.
        if (c.expected == Result::NoApplication && std::string(c.xdgOpen) == "exit 4")
        {
            EXPECT_EQ(desktop.arguments("xdg-mime"),
                      (std::vector<std::string>{"query", "default", "text/html"}));
        }
    }
    EXPECT_TRUE(noChildLeft());
}

TEST(XdgDocumentOpener, PathWithShellCharactersArrivesAsOneArgument)
{
    FakeDesktop desktop;
    desktop.addProgram("xdg-open", "exit 0");
    // Quotes, a semicolon, command substitution, backticks, an ampersand and a glob; an unchanged
    // single argument shows that no shell parsed the path.
    const std::string manual = desktop.document("My \"Zyl\" 'manual'; $(touch x) `id` & *.html");
    EXPECT_EQ(XdgDocumentOpener(desktop.bin()).open(manual.c_str()), Result::Opened);
    EXPECT_EQ(desktop.arguments("xdg-open"), std::vector<std::string>{manual});
}

TEST(XdgDocumentOpener, RelativePathReachesTheOpenerAsAbsolutePath)
{
    // "-x" would be an option to xdg-open and "a:b" a URL.
    FakeDesktop desktop;
    desktop.addProgram("xdg-open", "exit 0");
    const std::string manual = desktop.document("-a:b.html");
    const auto previous = std::filesystem::current_path();
    // The document's folder becomes the working folder so that the bare name resolves. The old
    // folder is restored before any check, so a failure cannot leave it changed for later tests.
    std::filesystem::current_path(std::filesystem::path(manual).parent_path());
    const Result result = XdgDocumentOpener(desktop.bin()).open("-a:b.html");
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, Result::Opened);
    // The opener must pass the absolute path, which starts with "/", so a leading "-" or a colon
    // in the name cannot be misread.
    EXPECT_EQ(desktop.arguments("xdg-open"), std::vector<std::string>{manual});
}

TEST(XdgDocumentOpener, FailsWithoutRunningAnythingForNoDocument)
{
    FakeDesktop desktop;
    desktop.addProgram("xdg-open", "exit 0");
    const std::string missing = desktop.bin() + "/../no-such-manual.html";
    XdgDocumentOpener opener(desktop.bin());
    EXPECT_EQ(opener.open(nullptr), Result::Failed);
    EXPECT_EQ(opener.open(""), Result::Failed);
    EXPECT_EQ(opener.open(missing.c_str()), Result::Failed);
    // Null, empty and missing documents all fail before xdg-open runs.
    EXPECT_FALSE(desktop.ran("xdg-open"));
}

TEST(XdgDocumentOpener, FailsWhenXdgOpenIsMissing)
{
    FakeDesktop desktop;
    const std::string manual = desktop.document("manual.html");
    // bin/ holds no xdg-open here.
    EXPECT_EQ(XdgDocumentOpener(desktop.bin()).open(manual.c_str()), Result::Failed);
}

TEST(XdgDocumentOpener, ViewerKeptInTheForegroundCountsAsOpenedAndLeavesNoZombie)
{
    FakeDesktop desktop;
    // The script stays running for 2 s, like a viewer that does not return. With a 200 ms wait,
    // open must report Opened well within 1500 ms, and no child of this process may remain.
    desktop.addProgram("xdg-open", "sleep 2");
    const std::string manual = desktop.document("manual.html");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(XdgDocumentOpener(desktop.bin(), 200ms).open(manual.c_str()), Result::Opened);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(noChildLeft());
}

TEST(ChildProcess, ProgramSeesNoDescriptorOfTheCaller)
{
    TempFolder folder;
    const std::string kept = folder / "kept";
    // Kept open during the call; the listing below shows whether the child inherited its
    // descriptor.
    std::ofstream keptOpen(kept); // an inherited descriptor would show in /proc
    const ChildRun run = runChildProcess("/bin/sh", {"sh", "-c", "ls /proc/$$/fd"}, 5000ms, true);
    ASSERT_EQ(run.state, ChildRun::State::Finished);
    EXPECT_EQ(run.exitCode, 0);
    // Only 0, 1 and 2 may be open in the shell, so the file's descriptor did not reach the child.
    EXPECT_EQ(run.output, "0\n1\n2\n");
}

// The real xdg-utils on a machine without a display: a document of an
// unknown type has no application, and no browser stands in for one.
TEST(XdgDocumentOpener, RealXdgOpenReportsNoApplicationForAnUnknownType)
{
    // The test is skipped when xdg-open is not found on the search path.
    if (findProgram("xdg-open", processSearchPath()).empty())
        GTEST_SKIP() << "xdg-open is not installed (Debian package xdg-utils)";
    TempFolder folder;
    // Unsetting the display and desktop variables, naming a browser that does not exist, and
    // pointing the XDG data folders at an empty scratch folder leave xdg-open no desktop, no
    // browser and no installed association to fall back on.
    testfs::ScopedEnv display("DISPLAY", std::nullopt);
    testfs::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    testfs::ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    testfs::ScopedEnv session("DESKTOP_SESSION", std::nullopt);
    testfs::ScopedEnv browser("BROWSER", "zyl-no-such-browser");
    testfs::ScopedEnv dataHome("XDG_DATA_HOME", folder / "data");
    testfs::ScopedEnv dataDirs("XDG_DATA_DIRS", folder / "data");
    const std::string document = folder / "settings.zylunknown";
    testfs::writeBytes(document, {0x00, 0x9f, 0x13, 0x80, 0xfe, 0x01});
    EXPECT_EQ(XdgDocumentOpener().open(document.c_str()), Result::NoApplication);
}

} // namespace
