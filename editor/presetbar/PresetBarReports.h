#pragma once

#include "presets/PresetSlot.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// What the preset bar has to show, as reported by threads that must not
// touch its controls: the block readers and the host's setProgramName may
// run on any thread while the window thread builds or destroys the bar. A
// report only records (a text and a dirty flag); the window thread takes
// the records on idle and moves the controls. No locks, no allocation.
//
// Texts are kept as their first 24 bytes of whole characters. Each text
// carries counts of writes begun and ended: a reader that sees a write in
// progress, or one that started while it read, leaves the record for the
// next take instead of showing a torn text. Two threads writing the same
// text at the same instant may leave a mixture of both until the next
// report; it is still a terminated text of whole characters.
class PresetBarReports
{
  public:
    static constexpr std::size_t kTextBytes = kPresetNameBytes;
    using Text = char[kTextBytes + 1];

    // Any thread. Menu entry slot (0..31; others ignored) is titled name.
    void reportEntryName(int slot, const char* name) noexcept;
    // The name field shows text.
    void reportFieldText(const char* text) noexcept;
    // Menu entry slot becomes current (0..31; others ignored).
    void reportCurrent(int slot) noexcept;

    // Window thread: drops every record; the caller then reads the state
    // itself (the window opens), so no later report is lost.
    void discard() noexcept;

    // Window thread. Each take clears what it answers. Entry names: one bit
    // per slot whose title is in names.
    std::uint32_t takeEntryNames(Text (&names)[kPresetCount]) noexcept;
    bool takeFieldText(Text& text) noexcept;
    // The slot to make current, or -1.
    int takeCurrent() noexcept;

  private:
    class SharedText
    {
      public:
        void write(const char* text) noexcept;
        // False while a write is under way or when one began meanwhile.
        bool read(Text& out) const noexcept;

      private:
        static constexpr std::size_t kWords = kTextBytes / sizeof(std::uint64_t);
        static_assert(kTextBytes % sizeof(std::uint64_t) == 0);

        std::atomic<std::uint32_t> begun_{0};
        std::atomic<std::uint32_t> ended_{0};
        std::atomic<std::uint64_t> words_[kWords] = {};
    };

    SharedText entryNames_[kPresetCount];
    SharedText fieldText_;
    std::atomic<std::uint32_t> entryDirty_{0};
    std::atomic<bool> fieldDirty_{false};
    std::atomic<int> pendingCurrent_{-1};
};
