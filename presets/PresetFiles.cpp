/*
 * Keeps the remembered folder and file names current as paths are chosen, builds the requests file
 * selectors show from them, and passes whole-file reads and writes on to the platform helpers.
 * splitPath is the route by which a chosen path updates the locations. Save requests offer the
 * last file name, and load requests offer none.
 */
#include "presets/PresetFiles.h"

#include "platform/WholeFile.h"

#include <cstring>

bool PresetFiles::isSeparator(char c) noexcept
{
#ifdef _WIN32
    // On Windows either slash separates, elsewhere only '/', so a backslash stays part of a POSIX
    // name.
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

bool PresetFiles::splitPath(const char* path, char (&name)[kMaxPathChars + 1],
                            char (&folder)[kMaxPathChars + 1]) noexcept
{
    if (path == nullptr) return false;
    // strnlen reads at most kMaxPathChars + 1 bytes, so an over-long path is detected without
    // scanning further and refused before any copy.
    const std::size_t length = ::strnlen(path, kMaxPathChars + 1);
    if (length > kMaxPathChars) return false;
    std::size_t cut = 0; // just after the last separator
    // Example: "presets/a.zyl" gives cut 8, folder "presets/" and name "a.zyl"; "a.zyl" gives cut
    // 0 and an empty folder.
    for (std::size_t i = 0; i < length; ++i)
        if (isSeparator(path[i])) cut = i + 1;
    std::memcpy(folder, path, cut);
    folder[cut] = '\0';
    std::memcpy(name, path + cut, length - cut);
    name[length - cut] = '\0';
    return true;
}

bool PresetFiles::choosePresetPath(const char* path) noexcept
{
    // splitPath writes the directory and the name together, and only after its length check
    // passes.
    return path != nullptr && path[0] != '\0' &&
           splitPath(path, where_.currentPresetFile, where_.currentDir);
}

bool PresetFiles::chooseBankPath(const char* path) noexcept
{
    return path != nullptr && path[0] != '\0' &&
           splitPath(path, where_.currentBankFile, where_.currentDir);
}

FileRequest PresetFiles::savePresetRequest() const noexcept
{
    return {"Save preset",     kPresetDescription,       kPresetExtension,
            where_.currentDir, where_.currentPresetFile, true};
}

FileRequest PresetFiles::saveBankRequest() const noexcept
{
    return {"Save bank",       kBankDescription,       kBankExtension,
            where_.currentDir, where_.currentBankFile, true};
}

FileRequest PresetFiles::loadPresetRequest(bool reversed) const noexcept
{
    return {reversed ? "Load preset (endian-reversed)" : "Load preset",
            kPresetDescription,
            kPresetExtension,
            where_.currentDir,
            nullptr,
            false};
}

FileRequest PresetFiles::loadBankRequest(bool reversed) const noexcept
{
    return {reversed ? "Load bank (endian-reversed)" : "Load bank",
            kBankDescription,
            kBankExtension,
            where_.currentDir,
            nullptr,
            false};
}

bool PresetFiles::writeFile(const char* path, std::span<const std::uint8_t> bytes) const noexcept
{
    return writer_.write(path, bytes);
}

bool PresetFiles::readFile(const char* path, ByteBuffer& out) noexcept
{
    return readWholeFile(path, kMaxFileBytes, out);
}
