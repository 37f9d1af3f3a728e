#pragma once

#include <cstddef>
#include <cstdint>

// Names of the temporaries AtomicFile writes beside a target, the same on
// every system: ".zyl-<tag>-<pid>-<serial>.tmp". The tag (a hash of the
// target's file name) tells whose they are, the pid which process writes
// them. The short name fits any folder that holds the target, however long
// the target's own name.
inline constexpr char kTemporaryPrefix[] = ".zyl-";
inline constexpr char kTemporarySuffix[] = ".tmp";

// A temporary whose writer is gone is removed only once it has not been
// written for this long: a process on another machine sharing the folder
// (or in another pid namespace) looks dead from here but writes within
// seconds.
inline constexpr long kAbandonedAfterSec = 60;

// Tag digits plus the terminator.
inline constexpr std::size_t kTemporaryTagSize = 17;
// The longest name: prefix, tag, two dashes, two 20-digit numbers, suffix,
// terminator.
inline constexpr std::size_t kTemporaryNameSize =
    sizeof kTemporaryPrefix - 1 + kTemporaryTagSize - 1 + 2 + 2 * 20 + sizeof kTemporarySuffix;

// 64-bit FNV-1a of the target's file name (its UTF-8 bytes), as 16 hex
// digits.
void temporaryTag(const char* name, char (&tag)[kTemporaryTagSize]) noexcept;

// The file name of one temporary of the target tagged tag.
void temporaryName(const char* tag, unsigned long pid, unsigned long serial,
                   char (&name)[kTemporaryNameSize]) noexcept;

// The pid of the process that wrote a temporary of the target tagged tag,
// or 0 when name is not one of ours for it or its pid exceeds maxPid. Takes
// the name as the system lists it (bytes on Linux, UTF-16 on Windows).
std::uint64_t temporaryOwner(const char* name, const char* tag, std::uint64_t maxPid) noexcept;
std::uint64_t temporaryOwner(const wchar_t* name, const char* tag, std::uint64_t maxPid) noexcept;
