#pragma once

#include <memory>

// Opens a document (the user manual) with the application the desktop
// associates with its type. Window thread; the call returns once the
// desktop has taken the request or refused it, never after the document
// is closed.
class DocumentOpener
{
  public:
    enum class Result
    {
        Opened,
        // The desktop knows no application for this type of document.
        NoApplication,
        // Anything else: empty path, missing file, no opener, opener failed.
        Failed,
    };

    virtual ~DocumentOpener() = default;

    // path is UTF-8 and reaches the opener as one argument, never through a
    // shell. An empty path fails without running anything.
    virtual Result open(const char* path) noexcept = 0;
};

// This platform's opener; null only when memory is short.
std::unique_ptr<DocumentOpener> createDocumentOpener() noexcept;
