// zyl-info <plug-in path> [factory preset]: loads a VST 2.4 plug-in the way
// a host does and prints what a host sees of it: identity, channels, flags,
// and every parameter (name, value, value text, unit) for the preset a new
// instance starts with and again after the values of one of our factory
// presets (number 4 unless given, counted from 1 as the manual does) have
// been set through the host interface.
#include "parameters/FactoryPresets.h"
#include "vst/host/PluginHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string fourChars(VstInt32 code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = static_cast<char>((static_cast<std::uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '.';
    }
    return text;
}

std::string flagNames(VstInt32 flags)
{
    struct Flag
    {
        VstInt32 bit;
        const char* name;
    };
    static const Flag kFlags[] = {
        {effFlagsHasEditor, "editor"},
        {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "chunks"},
        {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "silent-in-stop"},
        {effFlagsCanDoubleReplacing, "double-replacing"},
    };
    std::string names;
    for (const Flag& flag : kFlags)
        if (flags & flag.bit) names += (names.empty() ? "" : ", ") + std::string(flag.name);
    return names;
}

void printParameters(PluginHost& host, const char* title)
{
    std::printf("\nParameters   %s\n", title);
    std::printf("  %5s  %-12s %-9s %-16s %s\n", "index", "name", "value", "display", "label");
    for (VstInt32 i = 0; i < host.effect()->numParams; ++i)
    {
        char line[256];
        std::snprintf(line, sizeof line, "  %5d  %-12s %-9.6f %-16s %s", i,
                      host.parameterName(i).c_str(), host.getParameter(i),
                      host.parameterDisplay(i).c_str(), host.parameterLabel(i).c_str());
        std::string text = line;
        text.erase(text.find_last_not_of(' ') + 1);
        std::printf("%s\n", text.c_str());
    }
}

int usage(std::FILE* stream, int status)
{
    std::fprintf(stream,
                 "usage: zyl-info PLUGIN.so [FACTORY-PRESET]\n"
                 "Prints what a host sees of a VST 2.4 plug-in: identity, channels, flags and\n"
                 "every parameter, as a new instance starts and with one of Zyl Torvel's\n"
                 "factory presets set (1..%d, as the manual numbers them; default 4).\n",
                 param::kNumFactoryPresets);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return usage(stdout, 0);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("zyl-info %s\n", ZYL_VERSION);
        return 0;
    }
    // Numbered from 1, as the manual and zyl-render count presets.
    const int number = argc == 3 ? std::atoi(argv[2]) : 4;
    if (argc < 2 || argc > 3 || argv[1][0] == '-' || number < 1 ||
        number > param::kNumFactoryPresets)
        return usage(stderr, 2);
    const int slot = number - 1;
    PluginHost host;
    if (!host.load(argv[1]))
    {
        std::fprintf(stderr, "%s: cannot load %s: %s\n", argv[0], argv[1], host.error().c_str());
        return 1;
    }
    const AEffect& record = *host.effect();
    std::printf("Plug-in      %s\n", argv[1]);
    std::printf("Name         %s\n", host.effectName().c_str());
    std::printf("Vendor       %s\n", host.vendorString().c_str());
    std::printf("Product      %s\n", host.productString().c_str());
    std::printf("Unique ID    %s (0x%08X)\n", fourChars(record.uniqueID).c_str(),
                static_cast<unsigned>(record.uniqueID));
    std::printf("Version      %d (vendor version %ld, VST %ld)\n", record.version,
                static_cast<long>(host.vendorVersion()), static_cast<long>(host.vstVersion()));
    std::printf("Category     %ld\n", static_cast<long>(host.plugCategory()));
    std::printf("Inputs       %d\n", record.numInputs);
    std::printf("Outputs      %d\n", record.numOutputs);
    std::printf("Programs     %d\n", record.numPrograms);
    std::printf("Flags        0x%04X (%s)\n", static_cast<unsigned>(record.flags),
                flagNames(record.flags).c_str());
    std::printf("Parameters   %d\n", record.numParams);

    std::string name;
    host.programNameIndexed(0, name);
    printParameters(host, ("as a new instance starts (preset 1, \"" + name + "\")").c_str());

    // Our own factory table, set as a host would set it: the effect shows
    // what its engine was given.
    const param::FactoryPreset preset = param::factoryPreset(slot);
    for (VstInt32 i = 0; i < record.numParams && i < param::kNumHostParams; ++i)
        host.setParameter(i, preset.values[i]);
    printParameters(
        host,
        ("with factory preset " + std::to_string(number) + " \"" + preset.name + "\" set").c_str());
    return 0;
}
