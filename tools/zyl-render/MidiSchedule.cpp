#include "tools/zyl-render/MidiSchedule.h"

#include "tools/zyl-render/RenderError.h"

#include <smf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glib.h>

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
    QuietGLog() { previous = g_log_set_default_handler(captureLog, &firstMessage); }
    ~QuietGLog() { g_log_set_default_handler(previous, nullptr); }
    QuietGLog(const QuietGLog&) = delete;
    QuietGLog& operator=(const QuietGLog&) = delete;
    std::string firstMessage;

  private:
    GLogFunc previous;
};

} // namespace

std::vector<TimedMidi> readMidiFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw RenderError("cannot open MIDI file \"" + path + "\": no such file");

    // A file that does not even start like one is turned away here: libsmf
    // would say the same, but loses memory on every file it refuses.
    char signature[4] = {};
    std::ifstream(path, std::ios::binary).read(signature, sizeof signature);
    if (std::string(signature, sizeof signature) != "MThd")
        throw RenderError("cannot read MIDI file \"" + path + "\": not a Standard MIDI File");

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
