#pragma once

#include "platform/AtomicFile.h"
#include "platform/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The folder and the two file names last chosen in the preset and bank file
// selectors: where the next selector starts and which name it offers. Kept
// for the instance's life and in the settings store between instances.
struct FileLocations
{
    static constexpr std::size_t kMaxChars = 256;

    char currentDir[kMaxChars + 1] = {}; // ends with its separator, or is empty
    char currentPresetFile[kMaxChars + 1] = {};
    char currentBankFile[kMaxChars + 1] = {};
};

// What a file selector is asked to show. Texts stay valid while the
// request does.
struct FileRequest
{
    const char* title;
    const char* description; // of the one file type offered
    const char* extension;   // without the dot
    const char* initialFolder;
    const char* defaultName; // offered when saving; null when loading
    bool forSaving;
};

// Preset (".zyl") and bank (".zyw") files on disk: the remembered locations,
// the chosen paths, and whole-file reads and writes. A file is always opened
// by exactly the path chosen (the process's working directory is the host's
// and is never changed), read with read-only access and a size cap, and
// replaced atomically so that a failed save keeps the old file.
class PresetFiles
{
  public:
    static constexpr std::size_t kMaxPathChars = FileLocations::kMaxChars;
    // Far above any valid file (a bank is 42281 bytes); anything larger is
    // refused before it is read.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    // Room for what a selector may hand back, so that an over-long path is
    // refused whole rather than cut to fit.
    static constexpr std::size_t kChosenPathCapacity = 4096;

    static constexpr const char* kPresetExtension = "zyl";
    static constexpr const char* kPresetDescription = "Zyl Preset";
    static constexpr const char* kBankExtension = "zyw";
    static constexpr const char* kBankDescription = "Zyl Bank";

    explicit PresetFiles(AtomicFile writer = AtomicFile()) noexcept : writer_(writer) {}

    static bool isSeparator(char c) noexcept;

    // Splits path at its last separator: folder receives everything up to
    // and including it, name what follows. A path without one is a bare name
    // with an empty folder. A null path or one longer than kMaxPathChars is
    // refused (false) and nothing changes.
    static bool splitPath(const char* path, char (&name)[kMaxPathChars + 1],
                          char (&folder)[kMaxPathChars + 1]) noexcept;

    // Control thread: a path chosen for a preset (bank) file becomes the
    // current directory and preset (bank) file name; false, and nothing
    // changed, when the path is empty or refused by splitPath.
    bool choosePresetPath(const char* path) noexcept;
    bool chooseBankPath(const char* path) noexcept;

    FileRequest savePresetRequest() const noexcept;
    FileRequest saveBankRequest() const noexcept;
    FileRequest loadPresetRequest(bool reversed) const noexcept;
    FileRequest loadBankRequest(bool reversed) const noexcept;

    // Control thread. Replaces the file at path with bytes, atomically.
    bool writeFile(const char* path, std::span<const std::uint8_t> bytes) const noexcept;
    // The whole file at path, at most kMaxFileBytes.
    static bool readFile(const char* path, ByteBuffer& out) noexcept;

    FileLocations& locations() noexcept { return where_; }
    const FileLocations& locations() const noexcept { return where_; }
    // Tests replace the writer to make a save fail at its last step.
    void setWriter(AtomicFile newWriter) noexcept { writer_ = newWriter; }

  private:
    FileLocations where_;
    AtomicFile writer_;
};
