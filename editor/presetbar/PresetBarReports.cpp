/*
 * Hands the preset bar's menu titles, name-field text and current slot from any thread to the
 * window thread without locks. A reporter writes a SharedText (two counters around atomic 64-bit
 * words) and then sets a dirty bit or flag. A take exchanges the flags away, reads each marked
 * text, and puts back the flags of texts caught mid-write so that the next take tries again.
 */
#include "editor/presetbar/PresetBarReports.h"

#include "presets/Utf8Text.h"

#include <cstring>

void PresetBarReports::SharedText::write(const char* text) noexcept
{
    // Only the length that wholeCharacterLength allows is copied; the remaining bytes stay zero,
    // so a short text reads back terminated.
    char bytes[kTextBytes] = {};
    const std::size_t length = wholeCharacterLength(text, kTextBytes);
    if (length > 0) std::memcpy(bytes, text, length);
    std::uint64_t packed[kWords];
    // The padded bytes are packed into whole words, so each word can be stored atomically.
    std::memcpy(packed, bytes, sizeof packed);

    begun_.fetch_add(1, std::memory_order_relaxed);
    // Orders the count before the words: a reader that sees a new word also
    // sees the count move.
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < kWords; ++i)
        words_[i].store(packed[i], std::memory_order_relaxed);
    // The release increment publishes the words; read acquires ended_ before looking at them.
    ended_.fetch_add(1, std::memory_order_release);
}

bool PresetBarReports::SharedText::read(Text& out) const noexcept
{
    // Equal counts mean no write is under way; the counts wrap at 2^32, and comparing for equality
    // still works.
    const std::uint32_t done = ended_.load(std::memory_order_acquire);
    const std::uint32_t started = begun_.load(std::memory_order_relaxed);
    if (started != done) return false;
    std::uint64_t packed[kWords];
    for (std::size_t i = 0; i < kWords; ++i)
        packed[i] = words_[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // If begun_ moved while the words were being copied, a write overlapped the copy and the words
    // may mix two texts.
    if (begun_.load(std::memory_order_relaxed) != started) return false;
    std::memcpy(out, packed, kTextBytes);
    // Text holds one byte more than kTextBytes, so the terminator fits even when all 24 bytes are
    // characters.
    out[kTextBytes] = '\0';
    // Writers store whole characters; a mixture of two writes may not be.
    copyWholeCharacters(out, sizeof out, out, kTextBytes);
    return true;
}

void PresetBarReports::reportEntryName(int slot, const char* name) noexcept
{
    if (slot < 0 || slot >= kPresetCount) return;
    entryNames_[slot].write(name);
    // The range check above keeps the shift inside the 32-bit mask.
    entryDirty_.fetch_or(1u << slot, std::memory_order_release);
}

void PresetBarReports::reportFieldText(const char* text) noexcept
{
    fieldText_.write(text);
    fieldDirty_.store(true, std::memory_order_release);
}

void PresetBarReports::reportCurrent(int slot) noexcept
{
    if (slot < 0 || slot >= kPresetCount) return;
    pendingCurrent_.store(slot, std::memory_order_release);
}

void PresetBarReports::discard() noexcept
{
    entryDirty_.store(0, std::memory_order_relaxed);
    fieldDirty_.store(false, std::memory_order_relaxed);
    pendingCurrent_.store(-1, std::memory_order_relaxed);
}

std::uint32_t PresetBarReports::takeEntryNames(Text (&names)[kPresetCount]) noexcept
{
    // Taking every bit at once means a report that arrives after this exchange sets its bit again
    // for the next take.
    const std::uint32_t dirty = entryDirty_.exchange(0, std::memory_order_acquire);
    std::uint32_t taken = 0;
    std::uint32_t busy = 0;
    for (int i = 0; i < kPresetCount; ++i)
    {
        const std::uint32_t bit = 1u << i;
        if (!(dirty & bit)) continue;
        if (entryNames_[i].read(names[i]))
            taken |= bit;
        else
            busy |= bit;
    }
    // Example: dirty 0b101 with slot 2 mid-write gives taken 0b001 and puts bit 2 back, so slot 2
    // is retried on the next take.
    if (busy != 0) entryDirty_.fetch_or(busy, std::memory_order_relaxed);
    return taken;
}

bool PresetBarReports::takeFieldText(Text& text) noexcept
{
    if (!fieldDirty_.exchange(false, std::memory_order_acquire)) return false;
    if (fieldText_.read(text)) return true;
    // The flag is restored so the text that was mid-write is taken on a later idle.
    fieldDirty_.store(true, std::memory_order_relaxed);
    return false;
}

int PresetBarReports::takeCurrent() noexcept
{
    // Several reports before one take collapse to the last slot reported.
    return pendingCurrent_.exchange(-1, std::memory_order_acquire);
}
