/*
 * Builds the text that --list prints for a loaded plug-in: identity lines, a table of parameters
 * with padded columns, and a numbered list of presets. Everything is written into one string
 * stream and returned. The effect is read only through HostedEffect queries and presetNames.
 */
#include "apps/zyl-render/EffectListing.h"

#include "apps/zyl-render/PresetFile.h"

#include <algorithm>
#include <cctype>
#include <sstream>

std::string fourCharText(std::int32_t id)
{
    std::string text;
    // Takes the most significant byte first, so the characters come out in big-endian byte order;
    // an id of 0x41424344 gives "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = static_cast<unsigned char>((static_cast<std::uint32_t>(id) >> shift) & 0xFF);
        text += std::isprint(c) ? static_cast<char>(c) : '?';
    }
    return text;
}

namespace
{
std::string trimmed(const std::string& text)
{
    // Only spaces are trimmed, not tabs; an empty or all-space text becomes empty.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

std::string listEffect(HostedEffect& effect, const std::string& libraryPath)
{
    std::ostringstream out;
    out << effect.effectName() << "\n";
    out << "  library   " << libraryPath << "\n";
    out << "  product   " << effect.productName() << "\n";
    out << "  vendor    " << effect.vendorName() << " (version " << effect.vendorVersion() << ")\n";
    out << "  id        " << fourCharText(effect.uniqueId()) << "\n";
    out << "  audio     " << effect.numInputs() << " in, " << effect.numOutputs() << " out; "
        << (effect.canProcessDouble() ? "32-bit and 64-bit" : "32-bit") << " processing"
        << (effect.receivesMidi() ? "; takes MIDI" : "") << "\n";

    const int count = effect.numParameters();
    // The name column is at least four characters wide and widens to the longest trimmed name, so
    // the value columns line up.
    std::size_t nameWidth = 4;
    for (int i = 0; i < count; ++i)
        nameWidth = std::max(nameWidth, trimmed(effect.parameterName(i)).size());
    out << "parameters (" << count << "): index, name, value shown, normalised value\n";
    for (int i = 0; i < count; ++i)
    {
        std::string name = trimmed(effect.parameterName(i));
        // A blank name is shown as "-" so that the row keeps its columns.
        if (name.empty()) name = "-";
        std::string shown = trimmed(effect.parameterDisplay(i));
        const std::string label = trimmed(effect.parameterLabel(i));
        if (!label.empty()) shown += " " + label;
        char value[32];
        std::snprintf(value, sizeof value, "%.4f", static_cast<double>(effect.parameter(i)));
        // Indexes below 10 get a leading space to line up with two-digit ones. The name is padded
        // to nameWidth plus two. The shown text is padded to 20 columns, or followed by a single
        // space when it is 20 or longer. For example, "3.5 dB" (6 characters) is followed by 14
        // spaces.
        out << "  " << (i < 10 ? " " : "") << i << "  " << name
            << std::string(nameWidth - name.size() + 2, ' ') << shown
            << std::string(shown.size() < 20 ? 20 - shown.size() : 1, ' ') << value << "\n";
    }
    const std::vector<std::string> presets = presetNames(effect);
    out << "presets (" << presets.size() << ")"
        << (presets.empty() ? "" : ": --preset takes the number or the name") << "\n";
    // Numbered from 1, as the manual and the plug-in's preset menu count.
    for (std::size_t i = 0; i < presets.size(); ++i)
        out << "  " << (i + 1 < 10 ? " " : "") << i + 1 << "  " << presets[i] << "\n";
    return out.str();
}
