// The file selector's dialog command lines, and its hand-over of the chosen
// path, with a stand-in dialog program.

#include "GuiTestSupport.h"
#include "gui/CNewFileSelector.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace guitest;
using testing::ElementsAre;

namespace
{
namespace fs = std::filesystem;

// Both styles carry the title, the start folder and two filters: one for the default extension and
// one for all files. Only saving adds --save and puts the default name after the folder; opening
// gives the folder with a trailing slash.
TEST(FileSelector, ZenityCommandCarriesTitleFolderNameAndFilters)
{
    struct Row
    {
        const char* name;
        CNewFileSelector::Style style;
        std::vector<std::string> expected;
    } rows[] = {
        {"save",
         CNewFileSelector::kSelectSaveFile,
         {"zenity", "--file-selection", "--title=Save preset", "--save",
          "--filename=/home/u/presets/Lush.zyl", "--file-filter=Zyl Preset (*.zyl) | *.zyl",
          "--file-filter=All files | *"}},
        {"open",
         CNewFileSelector::kSelectFile,
         {"zenity", "--file-selection", "--title=Save preset", "--filename=/home/u/presets/",
          "--file-filter=Zyl Preset (*.zyl) | *.zyl", "--file-filter=All files | *"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row creates its own selector and releases it with forget() at the end.
        CNewFileSelector* selector = CNewFileSelector::create(nullptr, row.style);
        selector->setDialogProgram("zenity");
        selector->setTitle("Save preset");
        selector->setInitialDirectory("/home/u/presets");
        selector->setDefaultSaveName("Lush.zyl");
        selector->setDefaultExtension(CFileExtension("Zyl Preset", "zyl"));
        EXPECT_EQ(selector->dialogCommand(), row.expected);
        selector->forget();
    }
}

// With kdialog the command takes kdialog's positional form: the title, the open verb, the start
// folder, then a single filter with no all-files entry.
TEST(FileSelector, KdialogCommandUsesItsOwnSyntax)
{
    CNewFileSelector* selector = CNewFileSelector::create(nullptr, CNewFileSelector::kSelectFile);
    selector->setDialogProgram("/usr/bin/kdialog");
    selector->setTitle("Load bank (endian-reversed)");
    selector->setInitialDirectory("/tmp");
    selector->setDefaultExtension(CFileExtension("Zyl Bank", "zyw"));
    EXPECT_THAT(selector->dialogCommand(),
                ElementsAre("/usr/bin/kdialog", "--title", "Load bank (endian-reversed)",
                            "--getopenfilename", "/tmp", "Zyl Bank (*.zyw)"));
    selector->forget();
}

// A stand-in dialog: prints a reply and exits with a status, after a pause.
class StandInDialog : public testing::Test
{
  protected:
    // The folder name includes the process id, so separate test processes use separate folders.
    fs::path dir_ = fs::temp_directory_path() / ("zyl-gui-dialog-" + std::to_string(::getpid()));
    fs::path program_ = dir_ / "zenity";

    StandInDialog() { fs::create_directories(dir_); }
    ~StandInDialog() override { fs::remove_all(dir_); }

    void script(const std::string& body)
    {
        std::ofstream(program_) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(program_, fs::perms::owner_all);
    }
    CNewFileSelector* selector(CFrame* frame)
    {
        CNewFileSelector* s = CNewFileSelector::create(frame, CNewFileSelector::kSelectFile);
        s->setDialogProgram(program_.string());
        return s;
    }
};

TEST_F(StandInDialog, ModalRunReturnsTheChosenPathAndServesTheFrameMeanwhile)
{
    // The reply contains a space and is taken whole as one path, without its trailing newline. The
    // 0.2 s pause keeps runModal waiting while the frame exists.
    script("sleep 0.2; echo /data/My Bank.zyw");
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    CNewFileSelector* s = selector(frame);
    EXPECT_TRUE(s->runModal());
    ASSERT_EQ(s->getNumSelectedFiles(), 1);
    EXPECT_STREQ(s->getSelectedFile(0), "/data/My Bank.zyw");
    s->forget();
    frame->close();
}

// Exit status 1 counts as cancelled, and a dialog program that does not exist fails the same way.
// Either way no file is selected, and index 0 gives null.
TEST_F(StandInDialog, CancelledOrMissingDialogChoosesNothing)
{
    script("exit 1");
    CNewFileSelector* s = selector(nullptr);
    EXPECT_FALSE(s->runModal());
    EXPECT_EQ(s->getNumSelectedFiles(), 0);
    EXPECT_EQ(s->getSelectedFile(0), nullptr);
    s->setDialogProgram((dir_ / "no-such-dialog").string());
    EXPECT_FALSE(s->runModal());
    s->forget();
}

TEST_F(StandInDialog, AsynchronousRunDeliversThePathOnALaterIdle)
{
    script("sleep 0.1; echo /x/y.zyl");
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    CNewFileSelector* s = selector(frame);
    std::string chosen;
    int calls = 0;
    // run returns at once; the callback comes later, from the frame's idle.
    ASSERT_TRUE(s->run(
        [&](CNewFileSelector* sel, bool ok)
        {
            ++calls;
            if (ok) chosen = sel->getSelectedFile(0);
        }));
    s->forget(); // the running selector keeps itself alive
    EXPECT_EQ(calls, 0);
    // Idles every 5 ms for up to 10 s until the callback arrives. It must arrive exactly once,
    // with the echoed path.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls == 0 && std::chrono::steady_clock::now() < deadline)
    {
        frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(chosen, "/x/y.zyl");
    frame->close();
}

TEST_F(StandInDialog, ClosingTheFrameEndsTheDialogWithoutCallingBack)
{
    const fs::path marker = dir_ / "still-running";
    // The marker would only appear after the script's 5-second sleep.
    script("sleep 5; touch '" + marker.string() + "'; echo /late");
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    CNewFileSelector* s = selector(frame);
    int calls = 0;
    ASSERT_TRUE(s->run([&](CNewFileSelector*, bool) { ++calls; }));
    s->forget();
    frame->idle();
    frame->close(); // under LeakSanitizer a kept selector would show
    // Closing the frame while the dialog is still running means the callback is never called.
    EXPECT_EQ(calls, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(marker));
}
} // namespace
