// The channel messages of a Standard MIDI File with their times, read
// through libsmf (tempo changes included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TimedMidi
{
    double timeSec = 0.0;
    std::uint8_t bytes[3] = {0, 0, 0};
};

// All channel-voice messages of every track, in time order. Meta events,
// system exclusive and real-time messages are left out: a VST effect takes
// none of them as MIDI events. Throws RenderError for a missing or
// malformed file.
std::vector<TimedMidi> readMidiFile(const std::string& path);
