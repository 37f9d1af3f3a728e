// A save cut short by a killed process: a child saves a bank file (or a
// settings-store value) over and over, alternating between two contents,
// and is killed with SIGKILL at a random moment. Every time, the file holds
// one of the two contents whole, never a mixture or a cut-off copy.
#include "editor/presetbar/CPresetSystemEditor.h"
#include "platform/AtomicFile.h"
#include "plugin/RotaryEffect.h"
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Bytes = std::vector<std::uint8_t>;
constexpr int kKills = 100;

Bytes block(CPresetSystemEditor& editor, bool bank)
{
    std::uint8_t* data = nullptr;
    const VstInt32 size = bank ? editor.writeBankBlock(&data) : editor.writePresetBlock(&data);
    Bytes out(data, data + (size > 0 ? size : 0));
    CPresetSystemEditor::freeBlock(data);
    return out;
}

// The two states the child alternates between differ in one value of the
// current slot.
void setState(RotaryEffect& effect, int state)
{
    effect.setParameter(param::kBottom, state == 0 ? 0.25f : 0.75f);
}

// Runs save (which alternates the state itself) in a child until it is
// killed, then hands the file's content to check. The child stops by
// itself after a few seconds should the parent have gone.
template <typename Save, typename Check> void killDuringSaves(Save save, Check check, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (int k = 0; k < kKills; ++k)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(ready[0]);
            const char go = 1;
            (void)!::write(ready[1], &go, 1);
            const auto until = std::time(nullptr) + 5;
            for (int n = 0; std::time(nullptr) < until; ++n)
                save(n % 2);
            ::_exit(0);
        }
        ::close(ready[1]);
        char go = 0;
        (void)!::read(ready[0], &go, 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        SCOPED_TRACE(testing::Message() << "kill " << k);
        check();
        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure()) return;
    }
}

void makeOld(const std::string& path)
{
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Temporaries a killed save left behind: each one is a kill that landed
// inside a save, before its rename.
int leftTemporaries(const std::filesystem::path& folder)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        n += e.path().extension() == ".tmp" ? 1 : 0;
    return n;
}

} // namespace

TEST(CrashSafeStorage, KilledBankSaveLeavesOneWholeFile)
{
    testfs::TempFolder dir;
    testfs::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    RotaryEffect effect(nullptr);
    CPresetSystemEditor& editor = *effect.getPresetEditor();
    Bytes states[2];
    for (int s = 0; s < 2; ++s)
    {
        setState(effect, s);
        states[s] = block(editor, true);
    }
    ASSERT_NE(states[0], states[1]);
    const std::string path = dir / "session.zyw";
    ASSERT_TRUE(editor.saveBankFileTo(path.c_str()));
    killDuringSaves(
        [&](int s)
        {
            setState(effect, s);
            editor.saveBankFileTo(path.c_str());
        },
        [&]
        {
            const Bytes now = testfs::readBytes(path);
            ASSERT_TRUE(now == states[0] || now == states[1])
                << "bank file of " << now.size() << " bytes is neither save";
        },
        11u);
    std::printf("bank saves cut short: %d of %d kills\n", leftTemporaries(dir.path()), kKills);
    EXPECT_TRUE(editor.loadBankFileFrom(path.c_str(), false));

    // Once their writers are gone and a while has passed, the next save
    // clears what the killed ones left.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".tmp") makeOld(e.path().string());
    ASSERT_TRUE(editor.saveBankFileTo(path.c_str()));
    EXPECT_EQ(leftTemporaries(dir.path()), 0);
}

TEST(CrashSafeStorage, KilledStoreLeavesOneWholeValue)
{
    testfs::TempFolder dir;
    testfs::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    RotaryEffect effect(nullptr);
    CPresetSystemEditor& editor = *effect.getPresetEditor();
    Bytes states[2];
    for (int s = 0; s < 2; ++s)
    {
        setState(effect, s);
        states[s] = block(editor, false);
    }
    ASSERT_NE(states[0], states[1]);
    ASSERT_TRUE(editor.storeMemoA());
    const std::string path = dir / "config/Zyl-sonics/ZylTVL1/MemoA";
    killDuringSaves(
        [&](int s)
        {
            setState(effect, s);
            editor.storeMemoA();
        },
        [&]
        {
            const Bytes now = testfs::readBytes(path);
            ASSERT_TRUE(now == states[0] || now == states[1])
                << "stored value of " << now.size() << " bytes is neither store";
        },
        12u);
    const std::filesystem::path store = dir.path() / "config/Zyl-sonics/ZylTVL1";
    std::printf("stores cut short: %d of %d kills\n", leftTemporaries(store), kKills);
    EXPECT_TRUE(editor.recallMemoA());

    for (const auto& e : std::filesystem::directory_iterator(store))
        if (e.path().extension() == ".tmp") makeOld(e.path().string());
    ASSERT_TRUE(editor.storeMemoA());
    EXPECT_EQ(leftTemporaries(store), 0);
}

namespace
{

// The child's last step instead of the rename: tell the parent the
// temporary is written, then end there (as a kill at that moment would) or
// stay alive until killed.
int stopBeforeRenameFd = -1;
bool stayAlive = false;
int stopBeforeRename(const char*, const char*)
{
    const char done = 1;
    (void)!::write(stopBeforeRenameFd, &done, 1);
    while (stayAlive)
        ::pause();
    ::_exit(0);
}

// A save of target cut short by its process's end; answers the temporary
// it left and, through owner, the process (still running when alive).
std::string cutShortSave(const std::string& target, bool alive, pid_t& owner)
{
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    const std::vector<std::string> before = testfs::entries(folder);
    int done[2];
    if (::pipe(done) != 0) return {};
    owner = ::fork();
    if (owner == 0)
    {
        stopBeforeRenameFd = done[1];
        stayAlive = alive;
        AtomicFile(stopBeforeRename).write(target.c_str(), Bytes{6, 6, 6});
        ::_exit(1);
    }
    ::close(done[1]);
    char c = 0;
    (void)!::read(done[0], &c, 1);
    ::close(done[0]);
    if (!alive) ::waitpid(owner, nullptr, 0);
    for (const std::string& name : testfs::entries(folder))
        if (std::find(before.begin(), before.end(), name) == before.end())
            return (folder / name).string();
    return {};
}

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Ends a child left waiting, whatever way the test leaves.
struct ChildGuard
{
    pid_t pid = 0;
    ~ChildGuard() { end(); }
    void end()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = 0;
    }
};

} // namespace

TEST(CrashSafeStorage, TemporaryOfAKilledSaveIsRemovedOnceItsWriterIsCertainlyGone)
{
    testfs::TempFolder dir;
    const std::string target = dir / "bank.zyw";
    const std::string other = dir / "other.zyw";
    const AtomicFile writer;
    ASSERT_TRUE(writer.write(target.c_str(), Bytes{1}));

    pid_t owner = 0;
    const std::string abandoned = cutShortSave(target, false, owner);
    ASSERT_FALSE(abandoned.empty());
    const std::string running = cutShortSave(target, true, owner);
    ChildGuard runningOwner{owner};
    ASSERT_FALSE(running.empty());
    const std::string otherTargets = cutShortSave(other, false, owner);
    ASSERT_FALSE(otherTargets.empty());
    const std::string notOurs = dir / ".zyl-notes.tmp";
    testfs::writeBytes(notOurs, Bytes{1});
    EXPECT_EQ(testfs::readBytes(target), Bytes{1}) << "a cut-short save touched the target";

    // Fresh: its writer may be a process this machine cannot see.
    ASSERT_TRUE(writer.write(target.c_str(), Bytes{2}));
    EXPECT_TRUE(exists(abandoned));

    for (const std::string& path : {abandoned, running, otherTargets, notOurs})
        makeOld(path);
    ASSERT_TRUE(writer.write(target.c_str(), Bytes{3}));
    EXPECT_FALSE(exists(abandoned));
    EXPECT_TRUE(exists(running)) << "its writer is still saving";
    EXPECT_TRUE(exists(otherTargets)) << "another target's saves are not this save's business";
    EXPECT_TRUE(exists(notOurs));

    runningOwner.end();
    ASSERT_TRUE(writer.write(target.c_str(), Bytes{4}));
    EXPECT_FALSE(exists(running));
    ASSERT_TRUE(writer.write(other.c_str(), Bytes{5}));
    EXPECT_FALSE(exists(otherTargets));
    EXPECT_TRUE(exists(notOurs));
    EXPECT_EQ(testfs::readBytes(target), Bytes{4});
    EXPECT_EQ(testfs::readBytes(other), Bytes{5});
}
