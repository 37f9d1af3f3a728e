#pragma once

#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"

// The settings store as a folder of small files, one per value, named after
// the value: binary values hold their bytes, texts their UTF-8 bytes without
// terminator. The folder is $XDG_CONFIG_HOME/Zyl-sonics/ZylTVL1/, with
// ~/.config standing in when the variable is unset or not an absolute path;
// it is looked up on every call and created on the first write. Deleting
// the folder resets every stored default, memory and file location.
class FileSettingsStore : public SettingsStore
{
  public:
    static constexpr const char* kVendorFolder = "Zyl-sonics";
    static constexpr const char* kProductFolder = "ZylTVL1";

    explicit FileSettingsStore(AtomicFile fileWriter = AtomicFile()) noexcept : writer_(fileWriter)
    {
    }

    bool readBinary(const char* name, std::size_t maxBytes, ByteBuffer& out) noexcept override;
    bool writeBinary(const char* name, std::span<const std::uint8_t> bytes) noexcept override;
    bool readString(const char* name, char* text, std::size_t capacity) noexcept override;
    bool writeString(const char* name, const char* text) noexcept override;
    bool erase(const char* name) noexcept override;

    // The folder as the environment gives it now, with a trailing '/';
    // false when neither variable names an absolute path or it does not fit.
    static bool folder(char* path, std::size_t capacity) noexcept;

  private:
    AtomicFile writer_;
};
