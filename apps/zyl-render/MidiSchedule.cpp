#include "apps/zyl-render/MidiSchedule.h"

#include "apps/zyl-render/RenderError.h"

#include <smf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <iterator>

namespace
{

// libsmf reports problems through GLib's log; keep the first line for our own
// message instead of letting it reach the terminal.
void captureLog(const gchar*, GLogLevelFlags, const gchar* message, gpointer data)
{
    auto& first = *static_cast<std::string*>(data);
    if (first.empty() && message != nullptr) first = message;
}

class QuietGLog
{
  public:
    QuietGLog() { previous_ = g_log_set_default_handler(captureLog, &firstMessage); }
    ~QuietGLog() { g_log_set_default_handler(previous_, nullptr); }
    QuietGLog(const QuietGLog&) = delete;
    QuietGLog& operator=(const QuietGLog&) = delete;
    std::string firstMessage;

  private:
    GLogFunc previous_;
};

// Larger than any performance file; it bounds what is read into memory.
constexpr std::uintmax_t kLargestFile = 64u << 20;

std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Walks every chunk and every event of the file and says what is wrong with
// it, or returns an empty text. libsmf skips over a track it cannot follow
// and loads the rest, which would lose a pedal event without a word.
std::string structureFault(const std::vector<std::uint8_t>& bytes)
{
    const std::size_t size = bytes.size();
    if (size < 14 || bigEndian(bytes, 0, 4) != 0x4D546864 /* MThd */)
        return "not a Standard MIDI File";
    const std::uint32_t headerBytes = bigEndian(bytes, 4, 4);
    if (headerBytes < 6 || headerBytes > size - 8) return "its header is damaged";
    const std::uint32_t tracks = bigEndian(bytes, 10, 2);
    std::size_t at = 8 + headerBytes;
    for (std::uint32_t track = 1; track <= tracks; ++track)
    {
        const std::string which = "track " + std::to_string(track);
        if (size - at < 8)
            return which + " is missing: the file ends after " + std::to_string(track - 1) +
                   " of " + std::to_string(tracks);
        const std::uint32_t length = bigEndian(bytes, at + 4, 4);
        if (length > size - at - 8)
            return which + " claims " + std::to_string(length) + " bytes, past the end of the file";
        const bool isTrack = bigEndian(bytes, at, 4) == 0x4D54726B; // MTrk
        const std::size_t end = at + 8 + length;
        std::size_t p = at + 8;
        at = end;
        if (!isTrack)
        {
            --track; // an unknown chunk, which readers skip
            continue;
        }
        // Events: a delta time, then a channel message (with running
        // status), a meta event or a system exclusive message.
        const auto quantity = [&](std::uint32_t& value)
        {
            value = 0;
            for (int i = 0; i < 4; ++i)
            {
                if (p >= end) return false;
                const std::uint8_t b = bytes[p++];
                value = (value << 7) | (b & 0x7Fu);
                if ((b & 0x80u) == 0) return true;
            }
            return false;
        };
        std::uint8_t running = 0;
        bool ended = false;
        while (p < end && !ended)
        {
            std::uint32_t delta = 0;
            if (!quantity(delta) || p >= end) return which + " is cut short";
            std::uint8_t status = bytes[p];
            if (status >= 0x80)
                ++p;
            else if (running == 0)
                return which + " has data without a status byte";
            else
                status = running;
            std::uint32_t skip = 0;
            if (status == 0xFF)
            {
                if (p >= end) return which + " is cut short";
                ended = bytes[p++] == 0x2F;
                if (!quantity(skip)) return which + " is cut short";
                running = 0;
            }
            else if (status == 0xF0 || status == 0xF7)
            {
                if (!quantity(skip)) return which + " is cut short";
                running = 0;
            }
            else if (status >= 0xF0)
                return which + " holds a system message no file may hold";
            else
            {
                running = status;
                skip = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            }
            if (skip > end - p) return which + " is cut short";
            p += skip;
        }
        if (!ended) return which + " is cut short: it has no end-of-track event";
    }
    return "";
}

} // namespace

std::vector<TimedMidi> readMidiFile(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw RenderError("cannot read MIDI file \"" + path + "\": it is a folder");
    if (!std::filesystem::is_regular_file(path, error))
        throw RenderError("cannot open MIDI file \"" + path + "\": no such file");
    if (std::filesystem::file_size(path, error) > kLargestFile)
        throw RenderError("\"" + path + "\" is far too large to be a MIDI file");

    // A damaged file is turned away here: libsmf would skip what it cannot
    // read, and loses memory on every file it refuses.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (const std::string fault = structureFault(bytes); !fault.empty())
        throw RenderError("cannot read MIDI file \"" + path + "\": " + fault);

    QuietGLog quiet;
    smf_t* smf = smf_load(path.c_str());
    if (smf == nullptr)
        throw RenderError("cannot read MIDI file \"" + path + "\": " +
                          (quiet.firstMessage.empty() ? std::string("not a Standard MIDI File")
                                                      : quiet.firstMessage));
    std::vector<TimedMidi> messages;
    while (smf_event_t* event = smf_get_next_event(smf))
    {
        if (smf_event_is_metadata(event) || event->midi_buffer_length < 1) continue;
        const std::uint8_t status = event->midi_buffer[0];
        if (status < 0x80 || status >= 0xF0) continue;
        TimedMidi m;
        m.timeSec = event->time_seconds;
        const int length = std::min(event->midi_buffer_length, 3);
        for (int i = 0; i < length; ++i)
            m.bytes[i] = event->midi_buffer[i];
        messages.push_back(m);
    }
    smf_delete(smf);
    // libsmf merges the tracks in time order; keep equal times in file order.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.timeSec < b.timeSec; });
    return messages;
}
