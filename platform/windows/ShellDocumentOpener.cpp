/*
 * Converts the UTF-8 path to UTF-16 and hands it to the stored shell function, which is
 * ShellExecuteW unless a replacement was given.
 */
#include "platform/windows/ShellDocumentOpener.h"

#include "platform/windows/WideText.h"

#include <shellapi.h>

#include <cstdint>
#include <new>

ShellDocumentOpener::ShellDocumentOpener(ShellOpenFunction shellOpen) noexcept
    : shellOpen_(shellOpen != nullptr ? shellOpen : &ShellExecuteW)
{
}

DocumentOpener::Result ShellDocumentOpener::open(const char* path) noexcept
{
    if (path == nullptr || path[0] == '\0') return Result::Failed;
    WidePath widePath;
    // A path that does not convert or exceeds WidePath fails before the shell is called.
    if (!toWide(path, widePath.text, WidePath::kCapacity)) return Result::Failed;
    // The answer is an HINSTANCE only in name: an error code up to 32.
    const auto answer = reinterpret_cast<std::intptr_t>(
        shellOpen_(nullptr, L"open", widePath.text, nullptr, nullptr, SW_SHOW));
    // e.g. an answer of 42 is Opened; SE_ERR_NOASSOC is NoApplication, any other code up to 32 is
    // Failed.
    if (answer > 32) return Result::Opened;
    return answer == SE_ERR_NOASSOC ? Result::NoApplication : Result::Failed;
}

std::unique_ptr<DocumentOpener> createDocumentOpener() noexcept
{
    return std::unique_ptr<DocumentOpener>(new (std::nothrow) ShellDocumentOpener());
}
