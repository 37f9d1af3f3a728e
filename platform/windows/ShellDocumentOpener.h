#pragma once

#include "platform/DocumentOpener.h"

#include <windows.h>

// Opens a document through the Windows shell ("open" verb, shown normally).
// The shell's answer decides the result: above 32 it has taken the request,
// SE_ERR_NOASSOC means no application is associated with the document's
// type, anything else is a failure.
class ShellDocumentOpener : public DocumentOpener
{
  public:
    // ShellExecuteW's signature; tests replace it to see the mapping.
    using ShellOpenFunction = HINSTANCE(WINAPI*)(HWND owner, LPCWSTR verb, LPCWSTR file,
                                                 LPCWSTR parameters, LPCWSTR folder, INT show);

    explicit ShellDocumentOpener(ShellOpenFunction shellOpen = nullptr) noexcept;

    Result open(const char* path) noexcept override;

  private:
    ShellOpenFunction shellOpen_;
};
