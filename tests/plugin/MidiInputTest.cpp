/*
 * Drives MidiInput::processEvents with hand-built VstEvents lists and checks what reaches the
 * effect through an EffectDouble. The double is both the MIDI-side host and the ParameterMapping's
 * own host, so every write passes through the real mapping and each host-range automate call is
 * logged in order. EventList owns the events and lays out the list block. Each test builds one
 * list, processes it once, then inspects the Lever (and Stop) log, the mod-light count and the
 * sustain indicator. Lever values follow data × 0.007874016, clamped to 1.0.
 */
#include "plugin/MidiInput.h"

#include "parameters/ParameterMapping.h"
#include "vst/VstOpcodes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

using namespace param;

namespace
{

// One logged automate call; the defaulted comparison lets a whole call sequence be checked with a
// single EXPECT_EQ.
struct Call
{
    int index;
    float value;
    bool operator==(const Call&) const = default;
};

// The effect around the MIDI input, as far as MIDI reaches: the real
// parameter door (so Lever's rules apply) and a host that records what the
// automation callback would receive.
class EffectDouble : public MidiParameterHost, public ParameterHost
{
  public:
    // MIDIchl at 1.0 is the setting the channel test shows accepting channels 0, 9 and 15, so the
    // other tests can send on channel 0.
    EffectDouble() { mapping.setParameter(kMIDIchl, 1.0f); }

    // MidiParameterHost
    float readParameter(VstInt32 index) override { return mapping.getParameter(index); }
    // Routing through automate puts MIDI writes and any writes the mapping makes on its own into
    // one log.
    void automateParameter(VstInt32 index, float value) override { automate(index, value); }
    int midiChannelSetting() const override { return mapping.settings().midiChannel; }
    void lightModIndicator() override { ++modLights; }

    // ParameterHost
    void automate(int index, float value) override
    {
        // The mapping is written before the log entry, so any write it makes on the host while
        // handling this one is logged first; that is why a Stop release precedes the Lever value
        // that caused it.
        mapping.setParameter(index, value);
        // Only host parameter indices are logged; indices outside 0 to kNumHostParams - 1 still
        // reach the mapping.
        if (index >= 0 && index < kNumHostParams) automation.push_back({index, value});
    }
    bool isLoadingPreset() const override { return false; }
    void storeInCurrentPreset(int, float) override {}
    void storeInAllPresets(int, float) override {}
    void notifyEditor(int, float) override {}

    // Keeps only the kLever entries, in the order they were automated.
    std::vector<Call> leverAutomation() const
    {
        std::vector<Call> lever;
        for (const Call& c : automation)
            if (c.index == kLever) lever.push_back(c);
        return lever;
    }

    ParameterMapping mapping{*this, nullptr};
    std::vector<Call> automation;
    // Counts lightModIndicator calls; the wheel test expects one per mod-wheel message, value 0
    // included.
    int modLights = 0;
};

// A host-built event list of any length: the record declares two pointers,
// hosts allocate as many as they pass.
class EventList
{
  public:
    // Appends a three-byte MIDI event. byteSize defaults to the full record but can be set smaller
    // to mimic short or differently sized host events. Deque storage keeps earlier events at fixed
    // addresses while new ones are added, so the stored pointers stay valid.
    EventList& midi(int status, int data1, int data2, VstInt32 byteSize = sizeof(VstMidiEvent))
    {
        VstMidiEvent& e = midiEvents_.emplace_back();
        e.type = kVstMidiType;
        e.byteSize = byteSize;
        // Values above 127 keep their low eight bits in the char, which lets tests send status
        // bytes and data bytes with the top bit set.
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        pointers_.push_back(reinterpret_cast<VstEvent*>(&e));
        return *this;
    }
    EventList& cc(int channel, int controller, int value)
    {
        // The channel fills the low nibble of the control-change status; channel 9, for example,
        // gives 0xB9. Only 0 to 15 stay within that nibble.
        return midi(0xB0 | channel, controller, value);
    }
    EventList& sysex()
    {
        VstMidiSysexEvent& e = sysexEvents_.emplace_back();
        e.type = kVstSysExType;
        e.byteSize = sizeof(VstMidiSysexEvent);
        // Where a MIDI event keeps its data, put a mod-wheel message: only
        // the type may tell them apart.
        const unsigned char wheel[3] = {0xB0, 1, 127};
        std::memcpy(reinterpret_cast<char*>(&e) + offsetof(VstMidiEvent, midiData), wheel, 3);
        pointers_.push_back(reinterpret_cast<VstEvent*>(&e));
        return *this;
    }
    EventList& null()
    {
        // A null slot that processEvents must step over.
        pointers_.push_back(nullptr);
        return *this;
    }

    // Builds one zeroed buffer of VstIntPtr words holding the VstEvents header, one slot per
    // stored pointer and two spare words, so slots written past the record's declared two-entry
    // array stay inside the buffer. count is stored as given, so a test can claim 0 or a negative
    // number of events while pointers are present. Each call reassigns the buffer, invalidating
    // any list returned before.
    VstEvents* get(VstInt32 count)
    {
        storage_.assign(offsetof(VstEvents, events) / sizeof(void*) + pointers_.size() + 2, 0);
        auto* list = new (storage_.data()) VstEvents{};
        list->numEvents = count;
        VstEvent** slots = list->events;
        for (std::size_t i = 0; i < pointers_.size(); ++i)
            slots[i] = pointers_[i];
        return list;
    }
    // Counts every appended entry, null slots included.
    VstEvents* get() { return get(static_cast<VstInt32>(pointers_.size())); }

  private:
    std::deque<VstMidiEvent> midiEvents_;
    std::deque<VstMidiSysexEvent> sysexEvents_;
    std::vector<VstEvent*> pointers_;
    // Backing words for the most recent get().
    std::vector<VstIntPtr> storage_;
};

} // namespace

TEST(MidiInput, ModulationWheelSweepsTheLever)
{
    EffectDouble effect;
    MidiInput midi;
    EventList list;
    for (int data = 0; data <= 127; ++data)
        list.cc(0, 1, data);
    // A list that was read returns 1.
    ASSERT_EQ(midi.processEvents(list.get(), effect), 1);

    const std::vector<Call> lever = effect.leverAutomation();
    ASSERT_EQ(lever.size(), 128u);
    // Each data value d gives min(1, d × 0.007874016): 64 gives 0.50393701, 63 gives 0.49606299,
    // and 127 is clamped to exactly 1.0.
    for (int data = 0; data <= 127; ++data)
        EXPECT_EQ(lever[static_cast<std::size_t>(data)].value,
                  std::min(1.0f, static_cast<float>(data) * 0.007874016f))
            << data;
    EXPECT_EQ(lever[127].value, 1.0f);
    EXPECT_FLOAT_EQ(lever[64].value, 0.50393701f);
    EXPECT_FLOAT_EQ(lever[63].value, 0.49606299f);
    // Each event is written as it is read, so after the sweep Lever holds the value from data 127.
    EXPECT_EQ(effect.mapping.getParameter(kLever), 1.0f); // the later event wins
    EXPECT_EQ(effect.modLights, 128);                     // data 0 lights it too
    EXPECT_EQ(midi.sustainIndicator(), 0.0);
}

// For each pedal event the Lever's current value is automated again, then 1.0 for data of 64 or
// more and 0.0 below, with the sustain indicator following as 1.0 or 0.0. Data 64 and 63 sit on
// either side of the switch point, and no mod light is lit.
TEST(MidiInput, SustainPedalSwitchesTheLeverAfterResendingItsValue)
{
    struct PedalRow
    {
        float leverBefore;
        int data;
        float leverAfter;
        double indicator;
    };
    const PedalRow rows[] = {
        {0.3f, 64, 1.0f, 1.0}, {0.3f, 127, 1.0f, 1.0}, {0.7f, 63, 0.0f, 0.0},
        {0.7f, 0, 0.0f, 0.0},  {1.0f, 100, 1.0f, 1.0}, // already fast: two events, no change
    };
    for (const PedalRow& row : rows)
    {
        SCOPED_TRACE(row.data);
        EffectDouble effect;
        MidiInput midi;
        effect.mapping.setParameter(kLever, row.leverBefore);
        EventList list;
        list.cc(0, 64, row.data);
        midi.processEvents(list.get(), effect);
        const std::vector<Call> expected = {{kLever, row.leverBefore}, {kLever, row.leverAfter}};
        EXPECT_EQ(effect.leverAutomation(), expected);
        EXPECT_EQ(effect.mapping.getParameter(kLever), row.leverAfter);
        EXPECT_EQ(midi.sustainIndicator(), row.indicator);
        EXPECT_EQ(effect.modLights, 0);
    }

    // Press then release in one list: four Lever events, slow, pedal up.
    EffectDouble effect;
    MidiInput midi;
    EventList list;
    // Lever starts at 0.0 in a fresh double, so the press logs 0.0 then 1.0 and the release logs
    // 1.0 then 0.0.
    list.cc(0, 64, 127).cc(0, 64, 0);
    midi.processEvents(list.get(), effect);
    const std::vector<Call> expected = {
        {kLever, 0.0f}, {kLever, 1.0f}, {kLever, 1.0f}, {kLever, 0.0f}};
    EXPECT_EQ(effect.leverAutomation(), expected);
    EXPECT_EQ(midi.sustainIndicator(), 0.0);
}

TEST(MidiInput, WheelReleasesAFullBrake)
{
    EffectDouble effect;
    MidiInput midi;
    effect.mapping.setParameter(kStop, 1.0f);
    EventList list;
    list.cc(0, 1, 90);
    midi.processEvents(list.get(), effect);
    // 90 × 0.007874016 is about 0.7087. Stop returns to 0.0 as a side write of the mapping, which
    // automate logs before the Lever entry.
    const std::vector<Call> expected = {{kStop, 0.0f}, {kLever, 90 * 0.007874016f}};
    EXPECT_EQ(effect.automation, expected); // the release is heard inside the Lever write
    EXPECT_EQ(effect.mapping.getParameter(kStop), 0.0f);
}

// MIDIchl is normalised in steps of 1/17. 0.0 accepts none of the tested channels, n/17 for n from
// 1 to 16 accepts only channel n - 1 (5/17 takes channel 4, not 5), and 1.0 accepts every tested
// channel.
TEST(MidiInput, ChannelSettingSelectsWhichMessagesCount)
{
    struct ChannelRow
    {
        float midiChl; // normalised MIDIchl
        int channel;   // status low nibble
        bool accepted;
    };
    const ChannelRow rows[] = {
        {1.0f, 0, true},          {1.0f, 9, true},           {1.0f, 15, true},
        {0.0f, 0, false},         {0.0f, 15, false},         {1.0f / 17.0f, 0, true},
        {1.0f / 17.0f, 1, false}, {16.0f / 17.0f, 15, true}, {16.0f / 17.0f, 14, false},
        {5.0f / 17.0f, 4, true},  {5.0f / 17.0f, 5, false},
    };
    for (const ChannelRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "MIDIchl " << row.midiChl << " channel " << row.channel);
        EffectDouble effect;
        effect.mapping.setParameter(kMIDIchl, row.midiChl);
        MidiInput midi;
        EventList list;
        list.cc(row.channel, 1, 127).cc(row.channel, 64, 127);
        midi.processEvents(list.get(), effect);
        // An accepted wheel-at-127 plus pedal-down gives three Lever entries, one from the wheel
        // and two from the pedal, along with one mod light and the indicator at 1.0.
        EXPECT_EQ(effect.leverAutomation().size(), row.accepted ? 3u : 0u);
        EXPECT_EQ(effect.modLights, row.accepted ? 1 : 0);
        EXPECT_EQ(midi.sustainIndicator(), row.accepted ? 1.0 : 0.0);
    }
}

TEST(MidiInput, OtherMessagesAndEventsChangeNothing)
{
    EffectDouble effect;
    MidiInput midi;
    EventList list;
    // None of these status bytes, controllers 7 and 65, or a sysex event carrying mod-wheel bytes
    // may move anything; the sysex event differs from a wheel message only by its type.
    list.midi(0x90, 60, 100) // note on
        .midi(0x80, 60, 0)   // note off
        .midi(0xE0, 0, 127)  // pitch bend
        .midi(0xC0, 1, 0)    // program change
        .midi(0xD0, 127, 0)  // channel aftertouch
        .midi(0xA0, 1, 127)  // key aftertouch on key 1
        .cc(0, 7, 127)       // volume
        .cc(0, 65, 127)      // portamento switch, next to the pedal
        .sysex();
    ASSERT_EQ(midi.processEvents(list.get(), effect), 1);
    EXPECT_TRUE(effect.automation.empty());
    EXPECT_EQ(effect.modLights, 0);
    EXPECT_EQ(midi.sustainIndicator(), 0.0);
}

TEST(MidiInput, DataBytesCountOnlyTheirSevenBits)
{
    EffectDouble effect;
    MidiInput midi;
    EventList list;
    // 0x81 masked to seven bits is controller 1 and 0xFF is 127, so this reads as a full mod-wheel
    // message giving Lever 1.0.
    list.midi(0xB0, 0x81, 0xFF); // controller 1, value 127
    midi.processEvents(list.get(), effect);
    EXPECT_EQ(effect.leverAutomation(), (std::vector<Call>{{kLever, 1.0f}}));
}

TEST(MidiInput, MalformedListsAreReadOnlyAsFarAsTheyGo)
{
    EffectDouble effect;
    MidiInput midi;
    // A null list is the only case here that returns -1.
    EXPECT_EQ(midi.processEvents(nullptr, effect), -1);

    EventList list;
    list.cc(0, 1, 127);
    // A count of 0 or less reads no slot but still returns 1.
    EXPECT_EQ(midi.processEvents(list.get(0), effect), 1);
    EXPECT_EQ(midi.processEvents(list.get(-5), effect), 1);
    EXPECT_TRUE(effect.automation.empty());

    // Null pointers are skipped; an event too short to hold its data bytes
    // is skipped; both byte-size conventions of real hosts are read.
    EventList mixed;
    // byteSize 8 is too short for the data bytes and is skipped; 24 and 32 are both accepted, so
    // only the values for data 20 and 30 reach Lever.
    mixed.null().midi(0xB0, 1, 10, 8).null().midi(0xB0, 1, 20, 24).midi(0xB0, 1, 30, 32);
    EXPECT_EQ(midi.processEvents(mixed.get(), effect), 1);
    EXPECT_EQ(effect.leverAutomation(),
              (std::vector<Call>{{kLever, 20 * 0.007874016f}, {kLever, 30 * 0.007874016f}}));
}
