#pragma once

#include "gui/CBaseObject.h"
#include "gui/CFileExtension.h"
#include "gui/IIdleClient.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class CFrame;

// The desktop's file dialog. On Linux it runs as a child process (zenity,
// or kdialog on KDE desktops) so that the host's window never stops: while
// the dialog is up the frame keeps drawing, and the chosen path is handed
// over when the dialog ends. On Windows it is the system's common dialog,
// modal to the host's window; the frame's timer keeps it drawn meanwhile.
//
// Window thread only.
class CNewFileSelector : public CBaseObject, public IIdleClient
{
  public:
    enum Style
    {
        kSelectFile,
        kSelectSaveFile,
        kSelectDirectory,
    };
    using Callback = std::function<void(CNewFileSelector* selector, bool chosen)>;

    // frame may be null (nothing is served while waiting then).
    static CNewFileSelector* create(CFrame* frame = nullptr, Style style = kSelectFile);
    ~CNewFileSelector() override;

    void setTitle(const char* text) { title_ = text ? text : ""; }
    void setInitialDirectory(const char* path) { initialDirectory_ = path ? path : ""; }
    void setDefaultSaveName(const char* name) { defaultSaveName_ = name ? name : ""; }
    void setDefaultExtension(const CFileExtension& extension);
    void addFileExtension(const CFileExtension& extension) { extensions_.push_back(extension); }

    // Returns when the dialog has ended; meanwhile the frame keeps serving
    // its window on this thread, ignoring input to it. True when a path was
    // chosen.
    bool runModal();
    // Returns at once (on Windows once the modal dialog has ended); callback
    // runs from the frame's idle when the dialog ends (never if the frame
    // closes first: the dialog is then closed). The selector keeps itself
    // alive until then. False when nothing started (also without a frame,
    // which is what serves the wait).
    bool run(Callback callback);
    bool isRunning() const { return child_ > 0 || dialogShowing_; }
    // Ends a dialog started by run without calling back (its owner goes
    // away); nothing when none is waiting. The caller holds a reference.
    void cancel();

    int32_t getNumSelectedFiles() const { return selected_.empty() ? 0 : 1; }
    const char* getSelectedFile(int32_t index) const;

    // The program and arguments that show the dialog (Linux; empty on
    // Windows, where no program runs).
    std::vector<std::string> dialogCommand() const;
    // Overrides the dialog program (a path or a name found in PATH); its
    // name decides the argument syntax ("kdialog" or else zenity's). Not
    // used on Windows.
    void setDialogProgram(const std::string& program) { dialogProgram_ = program; }

    void onIdle() override;
    void onFrameClosing() override;

  private:
    CNewFileSelector(CFrame* frame, Style style);
    bool start();
    // Reads output and reaps the child; true once it has ended.
    bool poll();
    void stop();
    void finishAsync();

    CFrame* frame_;
    Style style_;
    std::string title_;
    std::string initialDirectory_;
    std::string defaultSaveName_;
    std::vector<CFileExtension> extensions_;
    std::string dialogProgram_;
    std::string selected_;
    std::string output_;
    pid_t child_ = 0;
    int outputFd_ = -1;
    Callback pending_;
    bool waiting_ = false;       // run's wait: registered with the frame, self-held
    bool dialogShowing_ = false; // Windows: the modal dialog is up
};
