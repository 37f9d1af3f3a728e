#pragma once

#include "platform/SettingsStore.h"

#include <windows.h>

// The settings store as one registry key: binary values as REG_BINARY with
// their exact bytes, texts as REG_SZ UTF-16 strings stored with their
// terminating NUL (UTF-8 on our side). Every call opens the key, acts and
// closes it; a write creates the key when it is missing.
class RegistrySettingsStore : public SettingsStore
{
  public:
    // The user's key of this plug-in, under HKEY_CURRENT_USER.
    static constexpr const wchar_t* kKeyPath = L"SOFTWARE\\Zyl-sonics\\ZylTVL1";

    // Tests may point the store at another key.
    explicit RegistrySettingsStore(HKEY root = HKEY_CURRENT_USER,
                                   const wchar_t* keyPath = kKeyPath) noexcept
        : root_(root), keyPath_(keyPath)
    {
    }

    bool readBinary(const char* name, std::size_t maxBytes, ByteBuffer& out) noexcept override;
    bool writeBinary(const char* name, std::span<const std::uint8_t> bytes) noexcept override;
    // Takes the string up to its first NUL or, for a value stored without
    // one, up to its end (an odd last byte is not part of it). Values of
    // another type than REG_SZ are not texts.
    bool readString(const char* name, char* text, std::size_t capacity) noexcept override;
    bool writeString(const char* name, const char* text) noexcept override;
    bool erase(const char* name) noexcept override;

  private:
    bool writeValue(const char* name, DWORD type, const void* bytes, std::size_t size) noexcept;

    HKEY root_;
    const wchar_t* keyPath_;
};
