/*
 * Turns a NAME=VALUE argument into a parameter index and a normalised value by asking the plug-in
 * how it displays values. A scratch instance is created lazily and given the rendering instance's
 * chunk and parameter values. It is then set to probe values, and its display and label texts are
 * read back. A text value is found as one contiguous region of probes, with edges refined by
 * bisection. A number is converted to the parameter's unit and checked against a numeric span that
 * must run one way; the result is the middle of the band of values that display it. resolve and
 * valueText put the probed parameter back on the scratch instance afterwards.
 */
#include "apps/zyl-render/ParameterValues.h"

#include "apps/zyl-render/NameMatch.h"
#include "apps/zyl-render/RenderError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{

// The display is read at 129 evenly spaced values; every region a text or a
// number occupies is then found exactly by bisection between two of them.
constexpr int kProbeIntervals = 128;
// 2^-30 of a probe interval is below the float resolution near 1.
constexpr int kBisectSteps = 30;

std::string trim(const std::string& text)
{
    // Trims both spaces and tabs.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string joined(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : separator) + items[i];
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool parseWhole(const std::string& text, double& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // Succeeds only if strtod consumed the whole text and the result is finite, so "0.5x", "" and
    // "inf" are all rejected.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Units that name one quantity at several scales; anything else matches only
// itself (dB, %, deg, oct ...).
struct UnitScale
{
    std::string quantity;
    double scale;
};

// Maps a unit to a quantity and a factor to its base unit, so "617 ms" and "0.617 s" compare
// equal. Any other unit becomes its own lowercased quantity at scale 1, and so matches only
// itself.
UnitScale unitScale(const std::string& unit)
{
    const std::string u = lower(unit);
    if (u == "ms") return {"time", 0.001};
    if (u == "s" || u == "sec") return {"time", 1.0};
    if (u == "hz") return {"frequency", 1.0};
    if (u == "khz") return {"frequency", 1000.0};
    if (u == "mm") return {"length", 0.001};
    if (u == "cm") return {"length", 0.01};
    if (u == "m") return {"length", 1.0};
    return {u, 1.0};
}

// A display text read as a number in the base unit of its quantity.
struct Reading
{
    bool numeric = false;
    double value = 0.0;    // base unit (s, Hz, m) or the shown unit
    double halfStep = 0.0; // half the display's last digit, same unit
    std::string quantity;
    std::string unit; // as shown
};

// Reads a leading number with strtod. The text after the number is the unit, or the label when
// nothing follows it. The number of decimals shown sets halfStep: "3.25 dB" gives 0.005. A text
// that does not start with a number returns numeric false.
Reading readDisplay(const std::string& display, const std::string& label)
{
    Reading r;
    const std::string text = trim(display);
    std::string rest;
    if (text == "-oo" || lower(text) == "-inf")
    {
        r.value = -std::numeric_limits<double>::infinity();
    }
    else
    {
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(number)) return r;
        const std::string digits(text.c_str(), static_cast<std::size_t>(end - text.c_str()));
        const auto dot = digits.find('.');
        const int decimals =
            dot == std::string::npos ? 0 : static_cast<int>(digits.size() - dot - 1);
        r.value = number;
        r.halfStep = 0.5 * std::pow(10.0, -decimals);
        rest = trim(std::string(end));
    }
    r.unit = rest.empty() ? trim(label) : rest;
    const UnitScale scale = unitScale(r.unit);
    r.numeric = true;
    r.quantity = scale.quantity;
    // Scaling happens after parsing, so "617 ms" becomes 0.617 with halfStep 0.0005.
    r.value *= scale.scale;
    r.halfStep *= scale.scale;
    return r;
}

// Case and spaces do not count: the editor shows "Amp Only" on two lines
// where the host's text reads "AmpOnly".
std::string squashed(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number at the end of a text that starts with a word ("Ch 2" -> "2").
std::string numberAfterWord(const std::string& text)
{
    // Returns the digits only when the text starts with a letter and ends in a run of digits: "Ch
    // 2a" and "2" both give "".
    const auto digits = text.find_first_of("0123456789");
    if (digits == 0 || digits == std::string::npos) return "";
    if (text.find_first_not_of("0123456789", digits) != std::string::npos) return "";
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return "";
    return text.substr(digits);
}

bool matchesText(const std::string& display, const std::string& label, const std::string& wanted)
{
    const std::string d = trim(display);
    if (d.empty()) return false;
    const std::string w = squashed(wanted);
    // Also compares with the label appended, so typing "50%" matches a display "50" labelled "%".
    if (squashed(d) == w || squashed(d + label) == w) return true;
    // A channel shown as "Ch 2" is channel 2, as the user counts it.
    const std::string number = numberAfterWord(d);
    return !number.empty() && number == w;
}

// First value in (below, above] where `holds` is true, given it is false at
// `below` and true at `above`.
template <typename Predicate> float firstTrue(float below, float above, Predicate holds)
{
    // Each step halves the interval while keeping holds false at below and true at above. The loop
    // stops early once the float midpoint can no longer move, and returns above, the smallest
    // value found that holds.
    for (int i = 0; i < kBisectSteps; ++i)
    {
        const float middle = below + (above - below) * 0.5f;
        if (middle <= below || middle >= above) break;
        (holds(middle) ? above : below) = middle;
    }
    return above;
}

float probeValue(int i)
{
    // Probe 0 is 0.0 and probe kProbeIntervals is 1.0, the two ends of the normalised range.
    return static_cast<float>(i) / kProbeIntervals;
}

} // namespace

std::pair<std::string, std::string> splitAssignment(const std::string& text)
{
    // The text is split at the first '=', so a value may itself contain '='. A missing '=' or an
    // empty side throws.
    const auto equals = text.find('=');
    if (equals == std::string::npos || trim(text.substr(0, equals)).empty() ||
        trim(text.substr(equals + 1)).empty())
        throw RenderError("expected NAME=VALUE, not \"" + text + "\"");
    return {trim(text.substr(0, equals)), trim(text.substr(equals + 1))};
}

ParameterValues::ParameterValues(HostedEffect& renderEffect, EffectFactory scratchFactory)
    : effect_(renderEffect), makeScratch_(std::move(scratchFactory))
{
}

int ParameterValues::indexOf(const std::string& name)
{
    std::vector<std::string> names;
    for (int i = 0; i < effect_.numParameters(); ++i)
    {
        names.push_back(trim(effect_.parameterName(i)));
        // Returns the first trimmed name that matches ignoring case. When nothing matches, every
        // collected name feeds the suggestion.
        if (!names.back().empty() && sameNameIgnoringCase(names.back(), name)) return i;
    }
    throw RenderError("unknown parameter \"" + name + "\"" + didYouMean(name, names) +
                      " (zyl-render --list shows them all)");
}

HostedEffect& ParameterValues::scratchEffect()
{
    // Created on first use. It first receives the rendering instance's whole chunk when the
    // plug-in keeps programs as chunks, and then every parameter value, so its displays follow the
    // rendering instance's settings.
    if (!scratch_)
    {
        scratch_ = makeScratch_();
        if (effect_.programsAreChunks())
        {
            const std::vector<std::uint8_t> state = effect_.chunk(false);
            // An empty chunk is skipped, and the plug-in's answer to setChunk is not checked.
            if (!state.empty()) scratch_->setChunk(state, false);
        }
        for (int i = 0; i < effect_.numParameters(); ++i)
            scratch_->setParameter(i, effect_.parameter(i));
    }
    return *scratch_;
}

ParameterValues::Sample ParameterValues::probe(int index, float value)
{
    HostedEffect& s = scratchEffect();
    // Leaves the scratch parameter at value; callers that need the old value save and restore it
    // themselves.
    s.setParameter(index, value);
    return {value, s.parameterDisplay(index), s.parameterLabel(index)};
}

float ParameterValues::resolve(int index, const std::string& valueText)
{
    const std::string name = trim(effect_.parameterName(index));
    const std::string text = trim(valueText);
    // Normalised values need their own mark: a bare number is read as the
    // plug-in shows the parameter, so 0.8 can never mean 8 Hz by accident.
    if (!text.empty() && text.front() == '@')
    {
        double number = 0.0;
        if (!parseWhole(trim(text.substr(1)), number) || number < 0.0 || number > 1.0)
            throw RenderError("normalised value " + text + " for " + name +
                              " is out of range: write @0 .. @1");
        return static_cast<float>(number);
    }
    // The original value is saved so that both the normal path and the exception path put the
    // scratch parameter back.
    const float original = scratchEffect().parameter(index);
    float result = 0.0f;
    try
    {
        bool found = false;
        // Text is tried first, so a word the display shows takes precedence over reading the input
        // as a number.
        result = resolveText(index, text, found);
        if (!found) result = resolveNumber(index, text);
    }
    catch (...)
    {
        scratchEffect().setParameter(index, original);
        throw;
    }
    scratchEffect().setParameter(index, original);
    return result;
}

std::string ParameterValues::valueText(int index, float value)
{
    const float original = scratchEffect().parameter(index);
    const Sample s = probe(index, value);
    scratchEffect().setParameter(index, original);
    const std::string display = trim(s.display);
    const std::string label = trim(s.label);
    return label.empty() ? display : display + " " + label;
}

// Collects each distinct non-empty text and each distinct unit seen over the probe grid, in the
// order first seen. A numeric reading adds its unit, which may be empty, and not its number.
ParameterValues::Shown ParameterValues::survey(int index)
{
    Shown shown;
    for (int i = 0; i <= kProbeIntervals; ++i)
    {
        const Sample s = probe(index, probeValue(i));
        const std::string d = trim(s.display);
        const Reading r = readDisplay(s.display, s.label);
        std::vector<std::string>& list = r.numeric ? shown.units : shown.texts;
        const std::string entry = r.numeric ? r.unit : d;
        if (!d.empty() && std::find(list.begin(), list.end(), entry) == list.end())
            list.push_back(entry);
    }
    return shown;
}

std::string ParameterValues::choices(const Shown& shown)
{
    std::string text = "give ";
    if (!shown.texts.empty()) text += "one of " + joined(shown.texts, ", ") + ", ";
    // A single empty unit means the display shows bare numbers without a unit.
    if (shown.units.size() == 1 && shown.units.front().empty())
        text += "a number as shown, ";
    else if (!shown.units.empty())
        text += "a number in " + joined(shown.units, " or ") + ", ";
    return text + "or a normalised value @0 .. @1";
}

ParameterAssignment ParameterValues::resolve(const std::string& assignment)
{
    const auto [name, value] = splitAssignment(assignment);
    ParameterAssignment a;
    a.index = indexOf(name);
    a.value = resolve(a.index, value);
    return a;
}

// Marks which probes show the text. The matching probes must form one contiguous run a..b, and a
// second run after b throws because the text would be ambiguous. When no probe matches, found
// stays false and 0 is returned.
float ParameterValues::resolveText(int index, const std::string& text, bool& found)
{
    found = false;
    std::vector<bool> matches;
    for (int i = 0; i <= kProbeIntervals; ++i)
    {
        const Sample s = probe(index, probeValue(i));
        matches.push_back(matchesText(s.display, s.label, text));
    }
    const auto first = std::find(matches.begin(), matches.end(), true);
    if (first == matches.end()) return 0.0f;
    const int a = static_cast<int>(first - matches.begin());
    int b = a;
    while (b + 1 <= kProbeIntervals && matches[static_cast<std::size_t>(b + 1)])
        ++b;
    if (std::find(matches.begin() + b + 1, matches.end(), true) != matches.end())
        throw RenderError("\"" + text + "\" stands for more than one range of " +
                          trim(effect_.parameterName(index)) +
                          ": give a normalised value @0 .. @1");
    found = true;
    // A text that holds up to an end of the range means that end (Chorale is
    // 0, Tremolo is 1); one in the middle means the middle of its region.
    if (a == 0) return 0.0f;
    if (b == kProbeIntervals) return 1.0f;
    const auto shows = [&](float v)
    {
        const Sample s = probe(index, v);
        return matchesText(s.display, s.label, text);
    };
    // Bisects the exact region edges between neighbouring probes. low is the first value that
    // shows the text and high is the first value past the region. A region from 0.3 to 0.5 gives
    // 0.4.
    const float low = firstTrue(probeValue(a - 1), probeValue(a), shows);
    const float high =
        firstTrue(probeValue(b), probeValue(b + 1), [&](float v) { return !shows(v); });
    return low + (high - low) * 0.5f;
}

float ParameterValues::resolveNumber(int index, const std::string& text)
{
    const std::string name = trim(effect_.parameterName(index));
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    std::string unit = trim(std::string(end));
    const Shown shown = survey(index);
    // The check comes after survey so the error can list the accepted choices.
    if (end == text.c_str() || !std::isfinite(number))
        throw RenderError("\"" + text + "\" is not a value of " + name + ": " + choices(shown) +
                          didYouMean(text, shown.texts));
    if (unit.empty())
    {
        // A bare number takes the unit the parameter is shown in; where the
        // display changes scale (617 ms, 3.3 s) only the user can say which.
        if (shown.units.empty())
            throw RenderError("\"" + text + "\" is not a value of " + name + ": " + choices(shown));
        if (shown.units.size() > 1)
            throw RenderError(name + " is shown in " + joined(shown.units, " or ") +
                              ": write the unit, as in " + text + shown.units.front() + " or " +
                              text + shown.units.back());
        unit = shown.units.front();
    }
    const UnitScale wanted = unitScale(unit);
    const double target = number * wanted.scale;

    std::vector<Reading> readings;
    int spanFirst = -1;
    int spanLast = -1;
    for (int i = 0; i <= kProbeIntervals; ++i)
    {
        const Sample s = probe(index, probeValue(i));
        Reading r = readDisplay(s.display, s.label);
        // A reading in another quantity counts as non-numeric, so a "5 Hz" display is never
        // compared with a time.
        r.numeric = r.numeric && r.quantity == wanted.quantity;
        if (r.numeric)
        {
            spanFirst = spanFirst < 0 ? i : spanFirst;
            spanLast = i;
        }
        readings.push_back(r);
    }
    if (spanFirst < 0)
    {
        if (shown.units.size() == 1 && shown.units.front().empty())
            throw RenderError(name + " shows no unit: " + choices(shown));
        throw RenderError(name + " shows its value in " + joined(shown.units, " or ") +
                          ", not in " + unit);
    }

    // The value must run one way over the span where it is shown as a number.
    double direction = 0.0;
    const auto at = [&](int i) { return readings[static_cast<std::size_t>(i)]; };
    // Between the span's ends every probe must be numeric, and the value must not change
    // direction. Equal neighbours and NaN steps are skipped, and a completely flat span is treated
    // as increasing.
    for (int i = spanFirst; i < spanLast; ++i)
    {
        if (!at(i + 1).numeric)
            throw RenderError(name + " does not show a number everywhere between its ends: give a "
                                     "normalised value @0 .. @1");
        const double step = at(i + 1).value - at(i).value;
        if (step == 0.0 || std::isnan(step)) continue;
        if (direction == 0.0)
            direction = step > 0.0 ? 1.0 : -1.0;
        else if (step * direction < 0.0)
            throw RenderError(name + " is not shown in one direction over its range: give a "
                                     "normalised value @0 .. @1");
    }
    if (direction == 0.0) direction = 1.0;

    // Work on an increasing scale; values left or right of the numeric span
    // count as beyond its ends ("Off" below the first frequency, say).
    const auto oriented = [&](const Reading& r, float v)
    {
        // Multiplying by direction turns a falling display into a rising one, so one comparison
        // serves both cases. Non-numeric probes before the span become minus infinity, and those
        // after it become plus infinity.
        if (r.numeric) return r.value * direction;
        const bool beforeSpan = v < probeValue(spanFirst);
        return (beforeSpan ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    };
    const double goal = target * direction;
    // The span ends lie between probes where a text (such as "Off") takes
    // over; find them so the range is the one the plug-in really shows.
    const auto numericAt = [&](float v)
    {
        const Sample s = probe(index, v);
        const Reading r = readDisplay(s.display, s.label);
        return r.numeric && r.quantity == wanted.quantity;
    };
    // spanStart is the first value that shows a number. spanEnd is the last float before the
    // display stops showing numbers, found by stepping toward zero with nextafter.
    const float spanStart =
        spanFirst == 0 ? 0.0f
                       : firstTrue(probeValue(spanFirst - 1), probeValue(spanFirst), numericAt);
    float spanEnd = probeValue(spanLast);
    if (spanLast < kProbeIntervals)
    {
        const float after = firstTrue(probeValue(spanLast), probeValue(spanLast + 1),
                                      [&](float v) { return !numericAt(v); });
        spanEnd = std::nextafter(after, 0.0f);
    }
    const auto readAt = [&](float v)
    {
        const Sample s = probe(index, v);
        return std::make_pair(readDisplay(s.display, s.label),
                              trim(s.display) + " " + trim(s.label));
    };
    const auto [startReading, startText] = readAt(spanStart);
    const auto [endReading, endText] = readAt(spanEnd);
    // The nearest probe's halfStep sets the tolerance, so a target within half the last shown
    // digit of a range end is accepted. With ends of 20.0 and 200.0 Hz, the tolerance is 0.05 and
    // 200.04 passes.
    int nearest = spanFirst;
    for (int i = spanFirst; i <= spanLast; ++i)
        if (std::abs(at(i).value - target) < std::abs(at(nearest).value - target)) nearest = i;
    const double tolerance = at(nearest).halfStep;
    const bool rising = endReading.value >= startReading.value;
    const double low = rising ? startReading.value : endReading.value;
    const double high = rising ? endReading.value : startReading.value;
    // The error message prints the range ends from low to high, using their displayed texts.
    if (target < low - tolerance || target > high + tolerance)
        throw RenderError("value " + text + " for " + name + " is outside its range " +
                          trim(rising ? startText : endText) + " .. " +
                          trim(rising ? endText : startText) +
                          (shown.texts.empty() ? std::string()
                                               : " (or one of " + joined(shown.texts, ", ") + ")"));

    const auto reading = [&](float v)
    {
        const Sample s = probe(index, v);
        Reading r = readDisplay(s.display, s.label);
        r.numeric = r.numeric && r.quantity == wanted.quantity;
        return oriented(r, v);
    };
    const auto reached = [&](float v) { return reading(v) >= goal - tolerance; };
    const auto passed = [&](float v) { return reading(v) > goal + tolerance; };

    // Finds the first probe whose oriented reading reaches the goal within tolerance. If that is
    // probe 0, the start of the range already shows the value and 0 is returned; if no probe
    // reaches it, 1 is returned.
    int firstReached = 0;
    while (firstReached <= kProbeIntervals &&
           !(oriented(at(firstReached), probeValue(firstReached)) >= goal - tolerance))
        ++firstReached;
    if (firstReached == 0) return 0.0f; // shown from the very start of the range: that end
    if (firstReached > kProbeIntervals) return 1.0f;
    // from is the first value that reaches goal minus tolerance, and to is the first value that
    // passes goal plus tolerance. The midpoint is the centre of the band that displays the target.
    // If 2.0 Hz is shown from 0.30 to 0.34, the result is 0.32.
    const float from = firstTrue(probeValue(firstReached - 1), probeValue(firstReached), reached);

    int firstPassed = firstReached;
    while (firstPassed <= kProbeIntervals &&
           !(oriented(at(firstPassed), probeValue(firstPassed)) > goal + tolerance))
        ++firstPassed;
    // Returns 1 when no probe ever goes past the goal.
    if (firstPassed > kProbeIntervals) return 1.0f; // shown up to the very end of the range
    const float to = firstTrue(probeValue(firstPassed - 1), probeValue(firstPassed), passed);
    return from + (to - from) * 0.5f;
}
