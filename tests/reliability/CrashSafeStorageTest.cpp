// A save cut short by a killed process: a child saves a bank file (or a
// settings-store value) over and over, alternating between two contents,
// and is killed with SIGKILL at a random moment. Every time, the file holds
// one of the two contents whole, never a mixture or a cut-off copy.
#include "plugin/RotaryEffect.h"
#include "presets/CPresetSystemEditor.h"
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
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
    std::printf("stores cut short: %d of %d kills\n",
                leftTemporaries(dir.path() / "config/Zyl-sonics/ZylTVL1"), kKills);
    EXPECT_TRUE(editor.recallMemoA());
}
