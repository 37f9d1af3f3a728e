#pragma once

#include "platform/DocumentOpener.h"

#include <chrono>
#include <string>

// Opens a document through xdg-utils: xdg-open with the path as its only
// argument. xdg-open (1.1.3) answers 3 when it found no way at all to open
// the document and 4 when the desktop's own opener (gio, kde-open, exo-open,
// or the application it chose) failed; the desktops' openers fail the same
// way for a type without an application, so on 4 the opener asks xdg-mime
// whether the document's type has a default application.
//
// On plain X desktops xdg-open runs the viewer in the foreground and only
// returns when it is closed: still running after openWait means the desktop
// has taken the document.
class XdgDocumentOpener : public DocumentOpener
{
  public:
    static constexpr std::chrono::milliseconds kOpenWait{3000};
    static constexpr std::chrono::milliseconds kQueryWait{2000};

    // searchPath: the folders where xdg-open and xdg-mime are looked up
    // (colon-separated, as PATH); empty means this process's PATH at the
    // time of each call.
    explicit XdgDocumentOpener(std::string path = {},
                               std::chrono::milliseconds wait = kOpenWait) noexcept
        : searchPath_(std::move(path)), openWait_(wait)
    {
    }

    Result open(const char* path) noexcept override;

  private:
    // True only when xdg-mime says the type of the document has no default
    // application; false when it names one or cannot tell.
    bool typeHasNoApplication(const std::string& xdgMime, const std::string& path) const;

    std::string searchPath_;
    std::chrono::milliseconds openWait_;
};
