// MIDI event lists as a host hands them over, then a short block. The input
// is read as: MIDIchl value, then records of 12 bytes (type, claimed size,
// delta frames, three data bytes; a record whose first byte is 0xFF becomes
// a null entry). Lever must stay inside 0..1 and the audio finite.
#include "tests/fuzz/FuzzSupport.h"

namespace
{

std::int32_t wordAt(const std::uint8_t* p)
{
    std::int32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static auto effect =
        fuzz::freshEffect(); // MIDI state carries over between lists, as in a session
    fuzz::dispatch(*effect, effMainsChanged, 0, 1);
    effect->setParameter(param::kMIDIchl, static_cast<float>(data[0]) / 255.0f);

    constexpr std::size_t kRecordBytes = 12;
    const std::size_t count = (size - 1) / kRecordBytes;
    std::vector<VstMidiEvent> events(count);
    std::vector<VstEvent*> pointers(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* r = data + 1 + i * kRecordBytes;
        VstMidiEvent& e = events[i];
        e = VstMidiEvent{};
        e.type = r[0] == 0xFF ? kVstMidiType : static_cast<VstInt32>(r[0] % 8);
        e.byteSize = wordAt(r + 1) % 64;
        e.deltaFrames = static_cast<VstInt32>(static_cast<std::int8_t>(r[5]));
        e.midiData[0] = static_cast<char>(r[6]);
        e.midiData[1] = static_cast<char>(r[7]);
        e.midiData[2] = static_cast<char>(r[8]);
        e.midiData[3] = static_cast<char>(r[9]);
        pointers[i] = r[10] == 0xFF ? nullptr : reinterpret_cast<VstEvent*>(&e);
    }
    // The list is declared with two entries and carries as many as it counts.
    std::vector<std::uint8_t> storage(offsetof(VstEvents, events) +
                                      (count > 2 ? count : 2) * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(count);
    if (count > 0)
        std::memcpy(storage.data() + offsetof(VstEvents, events), pointers.data(),
                    count * sizeof(VstEvent*));
    fuzz::check(fuzz::dispatch(*effect, effProcessEvents, 0, 0, list) == 1, "list refused");
    fuzz::check(fuzz::dispatch(*effect, effProcessEvents, 0, 0, nullptr) == -1,
                "missing list accepted");
    fuzz::checkParameters(*effect);
    fuzz::processAndCheck(*effect, 32);
    return 0;
}
