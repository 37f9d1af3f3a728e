/*
 * Builds and parses the file names of AtomicFile temporaries. temporaryTag hashes the target's
 * file name into 16 hex digits, temporaryName joins prefix, tag, pid, serial and suffix, and
 * temporaryOwner reverses that shape to recover the writer's pid. The parser is a template over
 * the character type, so listed byte names and UTF-16 names share one matcher.
 */
#include "platform/TemporaryName.h"

#include <cstdio>

namespace
{

// Reads the decimal digits at text up to `stop`; false when there are none,
// too many for 64 bits, or something else comes first.
template <typename Char>
bool readNumber(const Char*& text, Char stop, std::uint64_t& number) noexcept
{
    const Char* start = text;
    number = 0;
    for (; *text >= Char('0') && *text <= Char('9'); ++text)
    {
        // At most 19 digits are taken: 19 nines (about 1.0e19) still fit under 2^64 (about
        // 1.8e19), so the running number cannot overflow; a 20th digit fails.
        if (text - start >= 19) return false;
        number = number * 10 + static_cast<std::uint64_t>(*text - Char('0'));
    }
    return text != start && *text == stop;
}

// True when text starts with the ASCII of expected; moves text past it.
template <typename Char> bool skipText(const Char*& text, const char* expected) noexcept
{
    for (; *expected != '\0'; ++expected, ++text)
        if (*text != static_cast<Char>(*expected)) return false;
    return true;
}

template <typename Char>
std::uint64_t ownerOf(const Char* name, const char* tag, std::uint64_t maxPid) noexcept
{
    // The name must run exactly prefix, tag, '-', pid, '-', serial, then the suffix and the end of
    // the string; anything else yields 0.
    if (!skipText(name, kTemporaryPrefix) || !skipText(name, tag) || *name++ != Char('-')) return 0;
    std::uint64_t pid = 0, serial = 0;
    // A pid of 0 is refused because 0 is the answer for a name that is not ours.
    if (!readNumber(name, Char('-'), pid) || pid == 0 || pid > maxPid) return 0;
    ++name;
    if (!readNumber(name, Char('.'), serial) || !skipText(name, kTemporarySuffix) ||
        *name != Char('\0'))
        return 0;
    return pid;
}

} // namespace

void temporaryTag(const char* name, char (&tag)[kTemporaryTagSize]) noexcept
{
    // These are the 64-bit FNV-1a offset basis and prime.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char* c = name; *c != '\0'; ++c)
    {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 0x100000001b3ULL;
    }
    static const char kDigits[] = "0123456789abcdef";
    // The lowest nibble goes into the last slot, so the digits read most significant first.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        tag[i] = kDigits[hash & 0xf];
    tag[16] = '\0';
}

void temporaryName(const char* tag, unsigned long pid, unsigned long serial,
                   char (&name)[kTemporaryNameSize]) noexcept
{
    // The tag is capped at 16 characters by %.16s; kTemporaryNameSize already covers two 20-digit
    // numbers.
    std::snprintf(name, sizeof name, "%s%.16s-%lu-%lu%s", kTemporaryPrefix, tag, pid, serial,
                  kTemporarySuffix);
}

std::uint64_t temporaryOwner(const char* name, const char* tag, std::uint64_t maxPid) noexcept
{
    return ownerOf(name, tag, maxPid);
}

std::uint64_t temporaryOwner(const wchar_t* name, const char* tag, std::uint64_t maxPid) noexcept
{
    return ownerOf(name, tag, maxPid);
}
