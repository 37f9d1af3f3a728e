// The effect side of the interface layer, driven through its C record by the
// host library (a test entry in this process instead of a loaded library).
#include "vst/AEffEditor.h"
#include "vst/AudioEffectX.h"
#include "vst/host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A chunk size the 32-bit chunk field cannot hold: 2^40 where the pointer
// size has room for it, else the largest size there is.
constexpr VstIntPtr kBeyond32Bits = sizeof(VstIntPtr) > 4
                                        ? static_cast<VstIntPtr>(std::int64_t{1} << 40)
                                        : std::numeric_limits<VstIntPtr>::max();

// What the probe saw, shared with the test because the host owns the effect.
struct ProbeLog
{
    // Each probe call appends one line here, and the tests compare the whole vector, so an extra
    // or missing call fails them as surely as a wrong value does.
    std::vector<std::string> calls;
    // Set by the effect's destructor, so a test can still see after host_.close() that the host
    // destroyed the effect it owned.
    bool effectDestroyed = false;
    // Set by the editor's destructor; it becomes true when the effect that owns the editor is
    // destroyed.
    bool editorDestroyed = false;
    // When true, every logged effect call, getParameter and both process methods throw after
    // logging, so the test can check that nothing escapes through the C record.
    bool throwEverywhere = false;
    // Read only by the ProbeEffect constructor, so a test must set it before start() for the
    // effect to have an editor.
    bool registerEditor = false;
};

// The entry point takes only the host callback, so probeEntry finds the log through this pointer;
// SetUp points it at the fixture's log and TearDown clears it again.
ProbeLog* probeLog = nullptr;

// An editor that records open, close, idle and key calls in the shared log. It is owned by the
// effect through setEditor.
class ProbeEditor : public AEffEditor
{
  public:
    ProbeEditor(AudioEffect* owner, ProbeLog& sink) : AEffEditor(owner), log_(sink)
    {
        // ERect is laid out as top, left, bottom, right, so this gives a 401 x 570 area; the
        // editor test reads bottom 570 and right 401 through effEditGetRect.
        rect_ = ERect{0, 0, 570, 401};
    }
    ~ProbeEditor() override { log_.editorDestroyed = true; }
    bool open(void* parent) override
    {
        // Calls the base class before logging; answering true is what makes effEditOpen answer 1
        // in the editor test.
        AEffEditor::open(parent);
        log_.calls.push_back("editor open");
        return true;
    }
    void close() override
    {
        AEffEditor::close();
        log_.calls.push_back("editor close");
    }
    void idle() override { log_.calls.push_back("editor idle"); }
    // Uses only the letter 'u'.
    bool keyDown(VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers) override
    {
        return noteKey("key down", character, virtualKey, modifiers);
    }
    bool keyUp(VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers) override
    {
        return noteKey("key up", character, virtualKey, modifiers);
    }

  private:
    // Logs, for example, "key down 117 0 1" for 'u' with no virtual key and modifier 1. Only 'u'
    // (117) answers true, so the dispatcher answers 1 for it and 0 for every other key.
    bool noteKey(const char* what, VstInt32 character, VstInt32 virtualKey, VstInt32 modifiers)
    {
        log_.calls.push_back(std::string(what) + " " + std::to_string(character) + " " +
                             std::to_string(virtualKey) + " " + std::to_string(modifiers));
        return character == 'u';
    }

    ProbeLog& log_;
};

// An effect that logs every operation the dispatcher reaches and answers fixed values, so that
// each route in the table below shows up as one known string and one known answer.
class ProbeEffect : public AudioEffectX
{
  public:
    // One program and four parameters; these become numPrograms and numParams in the record, as
    // the first test checks.
    ProbeEffect(audioMasterCallback master, ProbeLog& sink) : AudioEffectX(master, 1, 4), log_(sink)
    {
        canProcessReplacing();
        canDoubleReplacing();
        // The editor must exist before the record is handed out, so that effFlagsHasEditor is set
        // in the record's flags.
        if (log_.registerEditor) setEditor(new ProbeEditor(this, log_));
        // Notifications from the constructor must not reach the host.
        setParameterAutomated(1, 0.25f);
        // None of these calls reach the host, because probeEntry enables notifications only after
        // the constructor has finished.
        updateDisplay();
        beginEdit(1);
        endEdit(1);
    }
    ~ProbeEffect() override { log_.effectDestroyed = true; }

    void open() override { note("open"); }
    void close() override { note("close"); }
    void suspend() override { note("suspend"); }
    void resume() override { note("resume"); }
    void setProgram(VstInt32 program) override { note("setProgram " + std::to_string(program)); }
    void setParameter(VstInt32 index, float value) override
    {
        note("setParameter " + std::to_string(index) + " " + std::to_string(value));
        // Kept so that getParameter answers the last value set; while throwing, the host sees 0.0
        // in its place.
        lastValue_ = value;
    }
    float getParameter(VstInt32) override
    {
        maybeThrow();
        return lastValue_;
    }
    void getParameterName(VstInt32 index, char* text) override { write("name", index, text); }
    void getParameterLabel(VstInt32 index, char* text) override { write("label", index, text); }
    void getParameterDisplay(VstInt32 index, char* text) override { write("display", index, text); }
    void getProgramName(char* text) override { write("programName", 0, text); }
    void setProgramName(char* text) override { note(std::string("setProgramName ") + text); }
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        // The bank or preset choice comes from the dispatcher's index: index 0 logs "bank" and
        // index 1 logs "preset".
        note(isPreset ? "getChunk preset" : "getChunk bank");
        *data = chunk_;
        // Hands out the member array itself, so the host reads its 7 bytes (1..7) while the effect
        // is still alive.
        return sizeof chunk_;
    }
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override
    {
        note(std::string("setChunk ") + (data ? "data " : "null ") + std::to_string(byteSize) +
             (isPreset ? " preset" : " bank"));
        // The dispatcher passes this -1 through unchanged as its answer.
        return -1;
    }
    VstInt32 processEvents(VstEvents* events) override
    {
        // The dispatch table expects a null events pointer to reach the effect, which answers -1.
        if (events == nullptr)
        {
            note("processEvents null");
            return -1;
        }
        // With the zeroed dispatch buffer, numEvents is 0 and the log reads "processEvents 0".
        std::string seen = "processEvents " + std::to_string(events->numEvents);
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            // Each event is read as a MIDI event, which is all the tests send.
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            // The status byte is cast to unsigned char so that 0xB0 prints as 176 and not as a
            // negative number; the data bytes used here are all below 128.
            seen += " " + std::to_string(midi->type) + ":" +
                    std::to_string(static_cast<unsigned char>(midi->midiData[0])) + "/" +
                    std::to_string(midi->midiData[1]) + "/" + std::to_string(midi->midiData[2]);
        }
        note(seen);
        return 1;
    }
    bool canParameterBeAutomated(VstInt32 index) override
    {
        note("canBeAutomated " + std::to_string(index));
        // Only parameter 3 can be automated: the route for index 3 answers 1 and the route for
        // index 4 answers 0.
        return index == 3;
    }
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char*) override
    {
        note("programNameIndexed " + std::to_string(category) + " " + std::to_string(index));
        return true;
    }
    bool getInputProperties(VstInt32 index, VstPinProperties*) override
    {
        note("inputProperties " + std::to_string(index));
        return true;
    }
    bool getOutputProperties(VstInt32 index, VstPinProperties*) override
    {
        note("outputProperties " + std::to_string(index));
        return true;
    }
    bool getParameterProperties(VstInt32 index, VstParameterProperties*) override
    {
        note("parameterProperties " + std::to_string(index));
        return true;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override
    {
        note("speakers " + std::to_string(in->numChannels) + " " +
             std::to_string(out->numChannels));
        return true;
    }
    // The comma operator writes the text first and then answers true, so the dispatcher answers 1.
    bool getEffectName(char* text) override { return write("effectName", 0, text), true; }
    bool getVendorString(char* text) override { return write("vendor", 0, text), true; }
    bool getProductString(char* text) override { return write("product", 0, text), true; }
    VstInt32 getVendorVersion() override { return 77; }
    VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
    VstInt32 getNumMidiInputChannels() override { return 1; }
    VstInt32 canDo(char* text) override
    {
        note(std::string("canDo ") + text);
        // The dispatcher passes this -1 on; while throwing, effCanDo answers 0 instead.
        return -1;
    }
    bool setBypass(bool onOff) override
    {
        note(onOff ? "bypass on" : "bypass off");
        // False becomes a dispatcher answer of 0.
        return false;
    }
    // A door for the tests to trigger notifications after the entry.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr, void*, float opt) override
    {
        // The dispatcher's index becomes the parameter and opt becomes the value. For index 5 and
        // opt 0.75, the host sees automate, update display, begin edit and end edit, in that
        // order.
        setParameterAutomated(index, opt);
        updateDisplay();
        beginEdit(index);
        endEdit(index);
        // Each pin query asks the host, so the four notifications are followed by
        // audioMasterPinConnected calls; this is why the notification test checks only the first
        // four.
        return isInputConnected(0) + 2 * isOutputConnected(1);
    }
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override
    {
        maybeThrow();
        if (inputs == nullptr || outputs == nullptr) return; // missing arrays reach the effect
        // Writes channel 0 only. Each test passes the same array as both of its channels, so every
        // frame of that array is filled.
        for (VstInt32 i = 0; i < sampleFrames; ++i)
            outputs[0][i] = 1.0f;
    }
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override
    {
        maybeThrow();
        if (inputs == nullptr || outputs == nullptr) return;
        for (VstInt32 i = 0; i < sampleFrames; ++i)
            outputs[0][i] = 2.0;
    }

  private:
    // Logs before it may throw, so a throwing call still leaves its line in the log.
    void note(const std::string& call)
    {
        log_.calls.push_back(call);
        maybeThrow();
    }
    void maybeThrow()
    {
        if (log_.throwEverywhere) throw std::runtime_error("probe");
    }
    void write(const char* what, VstInt32 index, char* text)
    {
        const std::string value = std::string(what) + " " + std::to_string(index);
        note(value);
        // Copies into the host's buffer; each text here is short, well within the 256-byte buffer
        // of the dispatch test.
        std::strcpy(text, value.c_str());
    }

    ProbeLog& log_;
    float lastValue_ = 0.0f;
    // Seven bytes, so getChunk reports a size of 7 and the host gets {1..7}.
    char chunk_[7] = {1, 2, 3, 4, 5, 6, 7};
};

// The host calls this as the effect's entry point. Notifications are turned on only after
// construction, which is what keeps the constructor's automation away from the host.
AEffect* ZYL_VST_CALL probeEntry(audioMasterCallback audioMaster)
{
    auto* effect = new ProbeEffect(audioMaster, *probeLog);
    effect->enableHostNotifications();
    return effect->getAeffect();
}

class AudioEffectTest : public ::testing::Test
{
  protected:
    // This must be set before start(), because start() calls probeEntry, which dereferences
    // probeLog.
    void SetUp() override { probeLog = &log_; }
    void TearDown() override { probeLog = nullptr; }
    void start()
    {
        ASSERT_TRUE(host_.start(probeEntry)) << host_.error();
        // Clears whatever the effect logged while the host started it, so each test sees only its
        // own calls.
        log_.calls.clear();
    }

    // Declared before host_, so host_ is destroyed first and the effect's destructor still writes
    // into a living log.
    ProbeLog log_;
    PluginHost host_;
};

TEST_F(AudioEffectTest, RecordCarriesTheInterfaceConstants)
{
    start();
    const AEffect* record = host_.effect();
    EXPECT_EQ(record->magic, 0x56737450);
    EXPECT_EQ(record->numPrograms, 1);
    EXPECT_EQ(record->numParams, 4);
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing);
    EXPECT_NE(record->processReplacing, nullptr);
    EXPECT_NE(record->processDoubleReplacing, nullptr);
    // The host library asks the effect for the interface version it supports; the effect answers
    // 2400, as the effGetVstVersion route also expects.
    EXPECT_EQ(host_.vstVersion(), 2400);
}

// One dispatcher call and what it must produce: exactly one logged line, or none when expectedCall
// is empty, plus the answer.
struct Route
{
    VstInt32 opcode;
    // Passed as the dispatcher's index argument.
    VstInt32 index;
    // Passed as the dispatcher's value argument.
    VstIntPtr value;
    // When false, the dispatcher gets a null pointer instead of the buffer.
    bool withPtr;
    const char* text; // put into the pointer buffer first
    // The single line the probe must log; an empty string means no operation may be reached.
    const char* expectedCall;
    // What the dispatcher must return for the call.
    VstIntPtr expectedAnswer;
};

TEST_F(AudioEffectTest, DispatcherRoutesEachOpcodeToItsOperation)
{
    // The kBeyond32Bits row expects a chunk size of 2147483647, the largest 32-bit value, so an
    // oversized value reaches setChunk clamped rather than cut off.
    const Route routes[] = {
        {effOpen, 0, 0, false, "", "open", 0},
        {effMainsChanged, 0, 1, false, "", "resume", 0},
        {effMainsChanged, 0, 0, false, "", "suspend", 0},
        {effSetProgram, 0, 0, false, "", "setProgram 0", 0},
        {effSetProgram, 0, 1, false, "", "", 0}, // beyond the one program
        {effSetProgram, 0, -1, false, "", "", 0},
        {effGetProgramName, 0, 0, true, "", "programName 0", 0},
        {effSetProgramName, 0, 0, true, "Warm", "setProgramName Warm", 0},
        {effGetParamName, 57, 0, true, "", "name 57", 0},
        {effGetParamLabel, 2, 0, true, "", "label 2", 0},
        {effGetParamDisplay, 3, 0, true, "", "display 3", 0},
        {effGetChunk, 0, 0, true, "", "getChunk bank", 7},
        {effGetChunk, 1, 0, true, "", "getChunk preset", 7},
        {effSetChunk, 0, 10, true, "", "setChunk data 10 bank", -1},
        {effSetChunk, 1, 10, false, "", "setChunk null 10 preset", -1},
        {effSetChunk, 0, kBeyond32Bits, true, "", "setChunk data 2147483647 bank", -1},
        {effProcessEvents, 0, 0, true, "", "processEvents 0", 1},
        {effProcessEvents, 0, 0, false, "", "processEvents null", -1},
        {effCanBeAutomated, 3, 0, false, "", "canBeAutomated 3", 1},
        {effCanBeAutomated, 4, 0, false, "", "canBeAutomated 4", 0},
        {effGetProgramNameIndexed, 5, -1, true, "", "programNameIndexed -1 5", 1},
        {effGetInputProperties, 1, 0, true, "", "inputProperties 1", 1},
        {effGetOutputProperties, 0, 0, true, "", "outputProperties 0", 1},
        {effGetParameterProperties, 9, 0, true, "", "parameterProperties 9", 1},
        {effGetEffectName, 0, 0, true, "", "effectName 0", 1},
        {effGetVendorString, 0, 0, true, "", "vendor 0", 1},
        {effGetProductString, 0, 0, true, "", "product 0", 1},
        {effCanDo, 0, 0, true, "bypass", "canDo bypass", -1},
        {effSetBypass, 0, 1, false, "", "bypass on", 0},
        {effGetVendorVersion, 0, 0, false, "", "", 77},
        {effGetPlugCategory, 0, 0, false, "", "", kPlugCategEffect},
        {effGetVstVersion, 0, 0, false, "", "", 2400},
        {effGetNumMidiInputChannels, 0, 0, false, "", "", 1},
        {effGetNumMidiOutputChannels, 0, 0, false, "", "", 0},
        {effSetProcessPrecision, 0, kVstProcessPrecision64, false, "", "", 1},
        {effSetProcessPrecision, 0, 7, false, "", "", 0},
        {effEditOpen, 0, 0, true, "", "", 0}, // no editor registered
        {effEditGetRect, 0, 0, true, "", "", 0},
        {9999, 0, 0, true, "", "", 0},
        // A null pointer from the host answers 0 and reaches no operation.
        {effGetProgramName, 0, 0, false, "", "", 0},
        {effSetProgramName, 0, 0, false, "", "", 0},
        {effGetParamName, 1, 0, false, "", "", 0},
        {effGetParamLabel, 1, 0, false, "", "", 0},
        {effGetParamDisplay, 1, 0, false, "", "", 0},
        {effGetChunk, 0, 0, false, "", "", 0},
        {effGetProgramNameIndexed, 0, 0, false, "", "", 0},
        {effGetInputProperties, 0, 0, false, "", "", 0},
        {effGetOutputProperties, 0, 0, false, "", "", 0},
        {effGetParameterProperties, 0, 0, false, "", "", 0},
        {effGetEffectName, 0, 0, false, "", "", 0},
        {effGetVendorString, 0, 0, false, "", "", 0},
        {effGetProductString, 0, 0, false, "", "", 0},
        {effCanDo, 0, 0, false, "", "", 0},
        {effSetSpeakerArrangement, 0, 0, false, "", "", 0},
        {effGetSpeakerArrangement, 0, 0, false, "", "", 0},
    };
    start();
    for (const Route& route : routes)
    {
        SCOPED_TRACE("opcode " + std::to_string(route.opcode) + " value " +
                     std::to_string(route.value));
        // Zeroed, so that it reads as an empty event list; aligned, so that it can hold
        // pointer-sized and pointer-carrying data such as VstEvents or an ERect pointer.
        alignas(8) char buffer[256] = {};
        std::strcpy(buffer, route.text);
        // Cleared for each route, so each comparison covers one dispatch only.
        log_.calls.clear();
        EXPECT_EQ(host_.dispatch(route.opcode, route.index, route.value,
                                 route.withPtr ? buffer : nullptr),
                  route.expectedAnswer);
        const std::string expected = route.expectedCall;
        // gtest evaluates the streamed front() only when the expectation fails, which is exactly
        // when the log is not empty.
        if (expected.empty())
            EXPECT_TRUE(log_.calls.empty()) << log_.calls.front();
        else
            EXPECT_EQ(log_.calls, std::vector<std::string>{expected});
    }
}

TEST_F(AudioEffectTest, TextsAndChunksReachTheHost)
{
    start();
    // The host reads the texts the probe's write() put into its buffer, so the strings match the
    // logged lines.
    EXPECT_EQ(host_.parameterName(57), "name 57");
    EXPECT_EQ(host_.effectName(), "effectName 0");
    EXPECT_EQ(host_.getChunk(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(AudioEffectTest, SpeakerArrangementTravelsInValueAndPointer)
{
    start();
    // The host sends both arrangements, and the probe logs their channel counts, 1 and 2.
    EXPECT_TRUE(host_.setSpeakerArrangement(1, 2));
    EXPECT_EQ(log_.calls, std::vector<std::string>{"speakers 1 2"});
}

TEST_F(AudioEffectTest, RateAndBlockSizeDefaultUntilTheHostSetsThem)
{
    // Built without a host, so dispatcher calls here reach the effect directly and nothing is sent
    // back.
    ProbeEffect effect(nullptr, log_);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);
    // The sample rate travels in opt and the block size in value.
    effect.dispatcher(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect.dispatcher(effSetBlockSize, 0, 256, nullptr, 0.0f);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 256);

    // Values nothing could be derived from are ignored.
    for (float rate : {0.0f, -44100.0f, std::nanf(""), INFINITY})
        effect.dispatcher(effSetSampleRate, 0, 0, nullptr, rate);
    // Zero and negative block sizes are dropped, just like the zero, negative, NaN and infinite
    // rates above.
    for (VstIntPtr frames : {0, -1})
        effect.dispatcher(effSetBlockSize, 0, frames, nullptr, 0.0f);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 256);
}

TEST_F(AudioEffectTest, NotificationsWaitForTheEntryToReturn)
{
    start();
    // The constructor's automation reached setParameter but not the host.
    for (const HostCall& call : host_.calls())
        EXPECT_EQ(call.opcode, audioMasterVersion) << "opcode " << call.opcode;

    host_.clearCalls();
    // Reaches vendorSpecific with index 5 and opt 0.75, which sends the four notifications after
    // the entry has returned.
    host_.dispatch(effVendorSpecific, 5, 0, nullptr, 0.75f);
    const std::vector<HostCall> calls = host_.calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[0].index, 5);
    EXPECT_EQ(calls[0].opt, 0.75f);
    EXPECT_EQ(calls[1].opcode, audioMasterUpdateDisplay);
    EXPECT_EQ(calls[2].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[2].index, 5);
    EXPECT_EQ(calls[3].opcode, audioMasterEndEdit);
    EXPECT_EQ(calls[3].index, 5);
    // std::to_string prints the float with six decimals, so 0.75 is logged as 0.750000.
    EXPECT_EQ(log_.calls, std::vector<std::string>{"setParameter 5 0.750000"});
}

// setParameterAutomated applies the value before the host hears of it.
std::vector<std::string>* sequence = nullptr;

// Appends to the same vector as the probe's log, so the test sees the order of the effect's call
// and the host's call in one list.
VstIntPtr ZYL_VST_CALL sequenceCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                        float opt)
{
    sequence->push_back("host " + std::to_string(opcode) + " " + std::to_string(index) + " " +
                        std::to_string(opt));
    return 0;
}

TEST_F(AudioEffectTest, AutomationSetsTheValueThenTellsTheHost)
{
    ProbeEffect effect(sequenceCallback, log_);
    effect.enableHostNotifications();
    log_.calls.clear();
    // Points at the log only around the one call, so only that call is recorded.
    sequence = &log_.calls;
    effect.setParameterAutomated(2, 0.5f);
    sequence = nullptr;
    // setParameter's line comes first and the host's second: the value is applied before the host
    // hears of it.
    EXPECT_EQ(log_.calls,
              (std::vector<std::string>{"setParameter 2 0.500000", "host 0 2 0.500000"}));
}

TEST_F(AudioEffectTest, PinConnectionFollowsTheHostsInvertedAnswer)
{
    start();
    // Bit 0: input 0 connected, bit 1: output 1 connected.
    EXPECT_EQ(host_.dispatch(effVendorSpecific), 3);
    // Marks input 0 as unconnected, which clears bit 0 and leaves 2; marking output 1 next clears
    // bit 1 and leaves 0.
    host_.setPinConnected(false, 0, false);
    EXPECT_EQ(host_.dispatch(effVendorSpecific), 2);
    host_.setPinConnected(true, 1, false);
    EXPECT_EQ(host_.dispatch(effVendorSpecific), 0);
    const std::vector<HostCall> queries = host_.callsWith(audioMasterPinConnected);
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back().index, 1);
    // The last query was for output pin 1, which arrives as index 1 with value 1.
    EXPECT_EQ(queries.back().value, 1); // output

    // Without a host callback every pin counts as connected.
    ProbeEffect alone(nullptr, log_);
    EXPECT_TRUE(alone.isInputConnected(1));
    EXPECT_TRUE(alone.isOutputConnected(1));
}

TEST_F(AudioEffectTest, EditorIsDrivenThroughTheDispatcherAndOwnedByTheEffect)
{
    log_.registerEditor = true;
    start();
    EXPECT_EQ(host_.effect()->flags & effFlagsHasEditor, effFlagsHasEditor);

    ERect* rect = nullptr;
    // The rect pointer travels through ptr as a pointer to a pointer; the dispatcher sets it to
    // the editor's rect and answers 1.
    EXPECT_EQ(host_.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bottom, 570);
    EXPECT_EQ(rect->right, 401);

    EXPECT_EQ(host_.dispatch(effEditOpen, 0, 0, nullptr), 0); // no parent window
    int parent = 0;
    // With a non-null parent pointer the editor opens and the dispatcher answers 1.
    EXPECT_EQ(host_.dispatch(effEditOpen, 0, 0, &parent), 1);
    host_.dispatch(effEditIdle);
    host_.dispatch(effEditClose);
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"editor open", "editor idle", "editor close"}));

    // Closing the host destroys the effect, and with it the editor the effect owns.
    host_.close();
    EXPECT_TRUE(log_.effectDestroyed);
    EXPECT_TRUE(log_.editorDestroyed);
}

TEST_F(AudioEffectTest, HostKeysReachOnlyAnOpenEditorAsCharacterVirtualKeyAndModifiers)
{
    log_.registerEditor = true;
    start();
    // Closed: nobody to take the key.
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 'u', 0, nullptr, 0.0f), 0);
    EXPECT_TRUE(log_.calls.empty());

    int parent = 0;
    // The editor must be open before keys reach it.
    ASSERT_EQ(host_.dispatch(effEditOpen, 0, 0, &parent), 1);
    log_.calls.clear();
    // index = ASCII character, value = virtual key, opt = modifier bits.
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 'u', 0, nullptr, 1.0f), 1);
    EXPECT_EQ(host_.dispatch(effEditKeyUp, 'u', 0, nullptr, 1.0f), 1);
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 0, 12, nullptr, 8.0f), 0); // unused: the host's
    // Both NaN and negative modifiers reach the editor as 0, while 8.0 arrives as 8.
    EXPECT_EQ(host_.dispatch(effEditKeyUp, 0, 14, nullptr, std::nanf("")), 0);
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 'a', 0, nullptr, -3.0f), 0);
    // 'u' is logged as 117 and 'a' as 97; only the 'u' lines answered 1.
    EXPECT_EQ(log_.calls,
              (std::vector<std::string>{"key down 117 0 1", "key up 117 0 1", "key down 0 12 8",
                                        "key up 0 14 0", "key down 97 0 0"}));
    host_.dispatch(effEditClose);
    log_.calls.clear();
    // After effEditClose a key answers 0 and reaches no method.
    EXPECT_EQ(host_.dispatch(effEditKeyUp, 'u', 0, nullptr, 0.0f), 0);
    EXPECT_EQ(log_.calls, std::vector<std::string>{});
}

TEST_F(AudioEffectTest, KeysWithoutAnEditorAreNotUsed)
{
    start();
    // Without an editor both key opcodes answer 0.
    EXPECT_EQ(host_.dispatch(effEditKeyDown, 'u', 0, nullptr, 0.0f), 0);
    EXPECT_EQ(host_.dispatch(effEditKeyUp, 'u', 0, nullptr, 0.0f), 0);
}

TEST_F(AudioEffectTest, CloseDestroysTheEffect)
{
    start();
    host_.close();
    // Closing dispatches only close, and then the host deletes the effect.
    EXPECT_EQ(log_.calls, std::vector<std::string>{"close"});
    EXPECT_TRUE(log_.effectDestroyed);
}

TEST_F(AudioEffectTest, NoExceptionCrossesTheRecord)
{
    start();
    // Turned on only after start(), so the host could still start the effect.
    log_.throwEverywhere = true;
    char text[64] = {};
    // effCanDo normally answers -1; because the call throws, the answer is 0.
    EXPECT_EQ(host_.dispatch(effCanDo, 0, 0, text), 0);
    EXPECT_EQ(host_.dispatch(effGetChunk, 0, 0, text), 0);
    host_.setParameter(0, 1.0f);
    // getParameter throws, so the host answers 0.0 and not the 1.0 just set.
    EXPECT_EQ(host_.getParameter(0), 0.0f);
    float left[4] = {};
    float* channels[2] = {left, left};
    host_.processReplacing(channels, channels, 4);
    host_.close(); // close() throws too; the effect is still destroyed
    EXPECT_TRUE(log_.effectDestroyed);
}

TEST_F(AudioEffectTest, ProcessEntriesPassMissingBuffersOnAndClampNegativeLengths)
{
    start();
    float out[4] = {};
    float* channels[2] = {out, out};
    // Null input or output arrays reach the effect, which returns without writing.
    host_.processReplacing(nullptr, channels, 4);
    host_.processReplacing(channels, nullptr, 4);
    host_.processReplacing(channels, channels, -4);
    // The three calls above left the array untouched.
    EXPECT_EQ(out[0], 0.0f);
    // Frame 3 holds 1.0 only after a call with both arrays and a length of 4.
    host_.processReplacing(channels, channels, 4);
    EXPECT_EQ(out[3], 1.0f);

    double wide[4] = {};
    double* wideChannels[2] = {wide, wide};
    // With no output array nothing is written, so wide[0] stays 0.
    host_.processDoubleReplacing(wideChannels, nullptr, 4);
    EXPECT_EQ(wide[0], 0.0);
    host_.processDoubleReplacing(wideChannels, wideChannels, 4);
    EXPECT_EQ(wide[3], 2.0);
}

TEST_F(AudioEffectTest, EventsArriveAsOneListOfAnyLength)
{
    start();
    // The three events arrive in one processEvents call, in the order given.
    host_.processEvents({PluginHost::midiEvent(0xB0, 1, 64), PluginHost::midiEvent(0xB1, 64, 127),
                         PluginHost::midiEvent(0x90, 60, 100, 12)});
    // 0xB0, 0xB1 and 0x90 print as 176, 177 and 144, and each is preceded by the event type, 1.
    EXPECT_EQ(log_.calls,
              std::vector<std::string>{"processEvents 3 1:176/1/64 1:177/64/127 1:144/60/100"});
}

} // namespace
