#pragma once

#include "platform/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The per-user store of values that outlive one plug-in instance, shared by
// every instance in every host of the same user. Values are named; a value
// is either binary or a text (UTF-8 here, whatever the store keeps
// underneath), and both kinds live under the same names. The store keeps no
// copy in memory: every call reads or writes the stored value at once, and a
// write replaces the whole value so that another instance never reads half
// of it. No locking: the last write wins.
//
// Every operation is for the control or editor thread, and every failure is
// silent: a read that fails leaves its output empty, a write that fails
// leaves the previous value.
class SettingsStore
{
  public:
    virtual ~SettingsStore() = default;

    // The whole value into out; false when it is missing, unreadable or
    // larger than maxBytes.
    virtual bool readBinary(const char* name, std::size_t maxBytes, ByteBuffer& out) noexcept = 0;
    virtual bool writeBinary(const char* name, std::span<const std::uint8_t> bytes) noexcept = 0;

    // The text into text[0 .. capacity) with its terminator. A value that is
    // missing, not a text, or does not fit leaves text empty and answers
    // false; a text is never cut.
    virtual bool readString(const char* name, char* text, std::size_t capacity) noexcept = 0;
    virtual bool writeString(const char* name, const char* text) noexcept = 0;

    // True when the value is gone afterwards (also when it never existed).
    virtual bool erase(const char* name) noexcept = 0;
};

// The current user's store of this plug-in on this platform; null when it
// cannot be made (memory short).
std::unique_ptr<SettingsStore> createUserSettingsStore() noexcept;
