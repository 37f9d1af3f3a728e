#include "plugin/MidiInput.h"

#include "parameters/ParameterTable.h"
#include "vst/VstOpcodes.h"

#include <algorithm>

namespace
{

constexpr int kEveryChannel = 17;
constexpr unsigned kControlChange = 0xB;
constexpr unsigned kModulationWheel = 1;
constexpr unsigned kSustainPedal = 64;

// Hosts fill byteSize either as the SDK defines it (the record after its
// type and byteSize fields: 24 for a MIDI event) or as the whole record
// (32). A MIDI event claiming less cannot hold its data bytes.
constexpr VstInt32 kMidiEventMinBytes = sizeof(VstMidiEvent) - 2 * sizeof(VstInt32);

// The single-precision float nearest 1/127: data 127 maps to exactly 1.0.
constexpr float kDataScale = 0.007874016f;

} // namespace

VstInt32 MidiInput::processEvents(const VstEvents* events, MidiParameterHost& host) noexcept
{
    if (!events) return -1;
    // The host allocates numEvents pointers past the declared two; reading
    // them through a plain pointer keeps the access within what it allocated.
    const VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType || event->byteSize < kMidiEventMinBytes) continue;
        handleMessage(reinterpret_cast<const VstMidiEvent*>(event)->midiData, host);
    }
    return 1;
}

void MidiInput::handleMessage(const char midiData[3], MidiParameterHost& host) noexcept
{
    const int channel = host.midiChannelSetting();
    if (channel < 1 || channel > kEveryChannel) return;

    const unsigned status = static_cast<unsigned char>(midiData[0]);
    if (channel != kEveryChannel && (status & 0x0Fu) != static_cast<unsigned>(channel - 1)) return;
    if ((status >> 4) != kControlChange) return;

    const unsigned controller = static_cast<unsigned char>(midiData[1]) & 0x7Fu;
    const float x =
        std::clamp(static_cast<float>(static_cast<unsigned char>(midiData[2]) & 0x7Fu) * kDataScale,
                   0.0f, 1.0f);

    if (controller == kModulationWheel)
    {
        host.lightModIndicator(); // even for data 0: the wheel was touched
        host.automateParameter(param::kLever, x);
    }
    else if (controller == kSustainPedal)
    {
        const bool down = x >= 0.5f; // data 64 and above
        sustain_.store(down ? 1.0 : 0.0, std::memory_order_relaxed);
        // The present lever goes out first, so a host recording automation
        // sees a step from where the lever stood.
        host.automateParameter(param::kLever, host.readParameter(param::kLever));
        host.automateParameter(param::kLever, down ? 1.0f : 0.0f);
    }
}
