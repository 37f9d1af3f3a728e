/*
 * Turns time texts into frame numbers and keeps a list of parameter and MIDI changes to be read
 * back in frame order. Adding a change only appends and marks the list unsorted; ordered() sorts
 * once on its next call and keeps that order until another change is added.
 */
#include "apps/zyl-render/Automation.h"

#include "apps/zyl-render/RenderError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Reads a plain non-negative decimal number filling the whole text.
bool readNumber(const std::string& text, double& out)
{
    // Only digits and dots pass, so a sign, exponent, space or "inf" is refused before strtod.
    // strtod then stops at a second dot, so "1.2.3" fails the end check, and so does a lone ".".
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::int64_t parseTimeFrames(const std::string& text, double sampleRateHz)
{
    const auto bad = [&]()
    {
        return RenderError("cannot read the time \"" + text +
                           "\": write seconds (12.5 or 12.5s), 800ms, 1:02.5 or 44100smp");
    };
    double value = 0.0;
    // A frame count ignores the rate: "44100smp" is 44100 frames at any rate, and a dot is
    // refused.
    if (endsWith(text, "smp"))
    {
        const std::string digits = text.substr(0, text.size() - 3);
        if (digits.find('.') != std::string::npos || !readNumber(digits, value)) throw bad();
        return static_cast<std::int64_t>(value);
    }
    double seconds = 0.0;
    // This comes before the plain "s" case, which would otherwise read "800ms" as the number
    // "800m".
    if (endsWith(text, "ms"))
    {
        if (!readNumber(text.substr(0, text.size() - 2), value)) throw bad();
        seconds = value / 1000.0;
    }
    else if (const auto colon = text.find(':'); colon != std::string::npos)
    {
        double minutes = 0.0;
        const std::string secondsPart = text.substr(colon + 1);
        // Minutes must be whole and seconds under 60. "1:02.5" is 62.5 s, or 2756250 frames at
        // 44100 Hz, while "1:75" and "1.5:00" are refused.
        if (!readNumber(text.substr(0, colon), minutes) || minutes != std::floor(minutes) ||
            !readNumber(secondsPart, value) || value >= 60.0)
            throw bad();
        seconds = minutes * 60.0 + value;
    }
    else
    {
        const std::string number = endsWith(text, "s") ? text.substr(0, text.size() - 1) : text;
        if (!readNumber(number, seconds)) throw bad();
    }
    return std::llround(seconds * sampleRateHz);
}

void Automation::addParameter(std::int64_t frame, int parameter, float value)
{
    TimedChange change;
    change.frame = frame;
    change.kind = TimedChange::Kind::Parameter;
    change.parameter = parameter;
    change.value = value;
    changes_.push_back(change);
    sorted_ = false;
}

void Automation::addMidi(std::int64_t frame, const std::uint8_t (&bytes)[3])
{
    TimedChange change;
    change.frame = frame;
    change.kind = TimedChange::Kind::Midi;
    std::copy(std::begin(bytes), std::end(bytes), change.midi);
    changes_.push_back(change);
    sorted_ = false;
}

std::int64_t Automation::lastFrame() const
{
    std::int64_t last = 0;
    for (const TimedChange& c : changes_)
        last = std::max(last, c.frame);
    return last;
}

const std::vector<TimedChange>& Automation::ordered()
{
    if (!sorted_)
    {
        // A stable sort keeps changes on the same frame in the order they were added.
        std::stable_sort(changes_.begin(), changes_.end(),
                         [](const TimedChange& a, const TimedChange& b)
                         { return a.frame < b.frame; });
        sorted_ = true;
    }
    return changes_;
}
