/*
 * Loads a plug-in library, resolves its entry function and calls it with the static host callback,
 * then keeps the returned effect record and sends effOpen. The callback finds its PluginHost
 * through the record's user field, or through the thread-local host while the entry runs. It
 * records each call under callsMutex_ and then answers it. Dispatcher wrappers go through
 * dispatch, which answers 0 while no effect is running and turns effClose into close. load or
 * start must succeed before any wrapper reaches the plug-in.
 */
#include "vst/host/PluginHost.h"

#include <cstring>

namespace
{

// The effect record's user field names its host once the entry has
// returned; before that (the version query with a null effect, calls made
// while the effect is being constructed) the host being loaded on this
// thread answers.
thread_local PluginHost* hostInEntry = nullptr;

// A null ptr is ignored. Otherwise at most capacity - 1 characters are copied and the last byte is
// forced to NUL, so a 64-byte vendor buffer gets up to 63 characters; capacity must be at least 1.
void copyAnswer(void* ptr, const char* text, std::size_t capacity)
{
    if (ptr == nullptr) return;
    std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
    static_cast<char*>(ptr)[capacity - 1] = '\0';
}

} // namespace

PluginHost::PluginHost() = default;

PluginHost::~PluginHost()
{
    close();
}

audioMasterCallback PluginHost::callback()
{
    return &PluginHost::hostCallback;
}

bool PluginHost::load(const std::string& libraryPath)
{
    if (!library_.open(libraryPath))
    {
        lastError_ = library_.error();
        return false;
    }
    entryProc_ = reinterpret_cast<VstEntryProc>(symbol("VSTPluginMain"));
    if (entryProc_ == nullptr) entryProc_ = reinterpret_cast<VstEntryProc>(symbol("main"));
    if (entryProc_ == nullptr)
    {
        lastError_ = "neither VSTPluginMain nor main is exported";
        return false;
    }
    return start(entryProc_);
}

bool PluginHost::start(VstEntryProc entryFunction)
{
    if (effectRecord_ != nullptr)
    {
        lastError_ = "an effect is already running";
        return false;
    }
    if (entryFunction == nullptr)
    {
        lastError_ = "no entry function";
        return false;
    }
    entryProc_ = entryFunction;
    // The previous thread-local host is saved and restored after the entry, so an entry that
    // starts another host on the same thread leaves this one in place afterwards; inEntry_ marks
    // the calls made meanwhile as duringEntry.
    PluginHost* outer = hostInEntry;
    hostInEntry = this;
    inEntry_ = true;
    AEffect* record = entryProc_(callback());
    inEntry_ = false;
    hostInEntry = outer;

    if (record == nullptr)
    {
        lastError_ = "the entry returned no effect";
        return false;
    }
    // The magic is checked before any other field of the record is trusted.
    if (record->magic != kEffectMagic)
    {
        lastError_ = "the effect record has a wrong magic number";
        return false;
    }
    // Only from here on do callbacks find this host through the record rather than the
    // thread-local.
    record->user = this;
    effectRecord_ = record;
    // effectRecord_ must be set first, because dispatch answers 0 without a record.
    dispatch(effOpen);
    return true;
}

void PluginHost::close()
{
    if (effectRecord_ == nullptr) return;
    // The record is cleared before effClose, so dispatch and the wrappers stop reaching the
    // plug-in while it destroys itself; a second close does nothing.
    AEffect* record = effectRecord_;
    effectRecord_ = nullptr;
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
}

void* PluginHost::symbol(const char* name) const
{
    return library_.symbol(name);
}

void PluginHost::setPinConnected(bool output, VstInt32 pin, bool connected)
{
    std::lock_guard lock(callsMutex_);
    // The key is (output, pin); setting a pin again overwrites its earlier state.
    pinConnected_[{output, pin}] = connected;
}

void PluginHost::setRecording(bool on)
{
    std::lock_guard lock(callsMutex_);
    recording_ = on;
}

std::vector<HostCall> PluginHost::calls() const
{
    std::lock_guard lock(callsMutex_);
    return recorded_;
}

std::vector<HostCall> PluginHost::callsWith(VstInt32 opcode) const
{
    std::lock_guard lock(callsMutex_);
    std::vector<HostCall> matching;
    for (const HostCall& call : recorded_)
        if (call.opcode == opcode) matching.push_back(call);
    return matching;
}

void PluginHost::clearCalls()
{
    std::lock_guard lock(callsMutex_);
    recorded_.clear();
}

VstIntPtr ZYL_VST_CALL PluginHost::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                VstIntPtr value, void* ptr, float opt)
{
    // A record whose user field is still null, or a null effect, falls back to the host whose
    // entry is running on this thread.
    PluginHost* host = effect != nullptr && effect->user != nullptr
                           ? static_cast<PluginHost*>(effect->user)
                           : hostInEntry;
    // With no host at all, only audioMasterVersion is answered (kVstVersion); nothing is recorded.
    if (host == nullptr) return opcode == audioMasterVersion ? kVstVersion : 0;

    HostCall call;
    call.opcode = opcode;
    call.index = index;
    call.value = value;
    call.opt = opt;
    call.withEffect = effect != nullptr;
    call.duringEntry = host->inEntry_;

    // The lock is held through answer, so reads of pinConnected_ there cannot overlap
    // setPinConnected.
    std::lock_guard lock(host->callsMutex_);
    // Every call is recorded before it is answered, the two string queries included.
    if (host->recording_) host->recorded_.push_back(call);
    switch (opcode)
    {
    // These two are answered here because they need ptr, which HostCall does not carry.
    case audioMasterGetVendorString:
        copyAnswer(ptr, "Zyl Torvel project", kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        copyAnswer(ptr, "PluginHost", kVstMaxProductStrLen);
        return 1;
    default:
        return host->answer(call);
    }
}

VstIntPtr PluginHost::answer(const HostCall& call)
{
    switch (call.opcode)
    {
    case audioMasterVersion:
        return versionAnswer_;
    case audioMasterPinConnected:
    {
        // The plug-in's value (0 input, 1 output) becomes the key's output flag. After
        // setPinConnected(true, 1, false), a query with index 1 and value 1 finds false and gets
        // 1; an unset pin gets 0.
        auto found = pinConnected_.find({call.value != 0, call.index});
        const bool connected = found == pinConnected_.end() || found->second;
        return connected ? 0 : 1; // inverted on purpose: 0 means connected
    }
    case audioMasterGetSampleRate:
        // The rate is truncated to an integer: 44100.0f gives 44100, 44100.9f also gives 44100.
        return static_cast<VstIntPtr>(hostSampleRate_);
    case audioMasterGetBlockSize:
        return hostBlockSize_;
    case audioMasterGetVendorVersion:
        return 1;
    // Automation and edit notices are acknowledged with 1; nothing else happens.
    case audioMasterAutomate:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    default:
        return 0;
    }
}

VstIntPtr PluginHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt)
{
    if (effectRecord_ == nullptr) return 0;
    // effClose is routed through close so the record is cleared before the plug-in frees it.
    if (opcode == effClose)
    {
        close();
        return 0;
    }
    return effectRecord_->dispatcher(effectRecord_, opcode, index, value, ptr, opt);
}

std::string PluginHost::readText(VstInt32 opcode, VstInt32 index)
{
    // The zeroed buffer and the forced NUL at byte 255 bound the result to 255 characters; the
    // string stops at the first NUL.
    char buffer[kTextBufferSize] = {};
    dispatch(opcode, index, 0, buffer);
    buffer[kTextBufferSize - 1] = '\0';
    return buffer;
}

std::string PluginHost::effectName()
{
    return readText(effGetEffectName, 0);
}

std::string PluginHost::vendorString()
{
    return readText(effGetVendorString, 0);
}

std::string PluginHost::productString()
{
    return readText(effGetProductString, 0);
}

VstIntPtr PluginHost::canDo(const std::string& capability)
{
    // The dispatcher takes a mutable pointer, so a writable NUL-terminated copy is passed.
    std::string text = capability;
    return dispatch(effCanDo, 0, 0, text.data());
}

std::string PluginHost::parameterName(VstInt32 index)
{
    return readText(effGetParamName, index);
}

std::string PluginHost::parameterLabel(VstInt32 index)
{
    return readText(effGetParamLabel, index);
}

std::string PluginHost::parameterDisplay(VstInt32 index)
{
    return readText(effGetParamDisplay, index);
}

bool PluginHost::parameterProperties(VstInt32 index, VstParameterProperties& properties)
{
    // The record is reset first, so fields the plug-in leaves alone read as zero.
    properties = VstParameterProperties{};
    return dispatch(effGetParameterProperties, index, 0, &properties) != 0;
}

bool PluginHost::inputProperties(VstInt32 index, VstPinProperties& properties)
{
    properties = VstPinProperties{};
    return dispatch(effGetInputProperties, index, 0, &properties) != 0;
}

bool PluginHost::outputProperties(VstInt32 index, VstPinProperties& properties)
{
    properties = VstPinProperties{};
    return dispatch(effGetOutputProperties, index, 0, &properties) != 0;
}

bool PluginHost::setSpeakerArrangement(VstInt32 inputChannels, VstInt32 outputChannels)
{
    // 1 channel gives mono, 2 gives stereo, any other count (0 included) gives user-defined; the
    // speaker records stay zeroed.
    auto layout = [](VstInt32 channels)
    {
        VstSpeakerArrangement arrangement{};
        arrangement.numChannels = channels;
        arrangement.type = channels == 1   ? kSpeakerArrMono
                           : channels == 2 ? kSpeakerArrStereo
                                           : kSpeakerArrUserDefined;
        return arrangement;
    };
    VstSpeakerArrangement inputArrangement = layout(inputChannels);
    VstSpeakerArrangement outputArrangement = layout(outputChannels);
    // Following the opcode, the input arrangement travels in value as an integer and the output
    // arrangement in ptr; both are locals valid only during the call.
    return dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&inputArrangement),
                    &outputArrangement) != 0;
}

void PluginHost::setParameter(VstInt32 index, float value)
{
    // Goes through the record's function pointer, not the dispatcher.
    if (effectRecord_ != nullptr) effectRecord_->setParameter(effectRecord_, index, value);
}

float PluginHost::getParameter(VstInt32 index)
{
    return effectRecord_ != nullptr ? effectRecord_->getParameter(effectRecord_, index) : 0.0f;
}

std::string PluginHost::programName()
{
    return readText(effGetProgramName, 0);
}

void PluginHost::setProgramName(const std::string& name)
{
    std::string text = name;
    dispatch(effSetProgramName, 0, 0, text.data());
}

bool PluginHost::programNameIndexed(VstInt32 index, std::string& name, VstInt32 category)
{
    char buffer[kTextBufferSize] = {};
    // value carries the category, -1 by default.
    const bool known = dispatch(effGetProgramNameIndexed, index, category, buffer) != 0;
    buffer[kTextBufferSize - 1] = '\0';
    name = buffer;
    return known;
}

std::vector<std::uint8_t> PluginHost::getChunk(bool isPreset)
{
    void* data = nullptr;
    // Index 1 asks for the current program only; the plug-in stores its own buffer pointer in data
    // and returns the size, and the bytes are copied because the buffer stays the plug-in's.
    const VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

VstIntPtr PluginHost::setChunk(const void* data, VstIntPtr byteSize, bool isPreset)
{
    // The interface passes a mutable pointer; a well-behaved plug-in never writes.
    return dispatch(effSetChunk, isPreset ? 1 : 0, byteSize, const_cast<void*>(data));
}

VstIntPtr PluginHost::processEvents(const std::vector<VstMidiEvent>& events)
{
    // The copies give the list mutable events that live until the dispatch returns.
    std::vector<VstMidiEvent> copies = events;
    // The list is declared with two slots but carries as many as it counts.
    const std::size_t slots = copies.size() > 2 ? copies.size() : 2;
    // The header plus one pointer per slot: with 3 events on 64-bit, 16 + 3 * 8 = 40 bytes; with 0
    // to 2 events, 32 bytes, the size of VstEvents. Unused slots stay zeroed.
    std::vector<unsigned char> storage(offsetof(VstEvents, events) + slots * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(copies.size());
    auto** pointers = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (std::size_t i = 0; i < copies.size(); ++i)
        pointers[i] = reinterpret_cast<VstEvent*>(&copies[i]);
    return dispatch(effProcessEvents, 0, 0, list);
}

VstMidiEvent PluginHost::midiEvent(unsigned char status, unsigned char data1, unsigned char data2,
                                   VstInt32 deltaFrames)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    // 32 bytes, as the static_assert fixes.
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

void PluginHost::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (effectRecord_ != nullptr)
        effectRecord_->processReplacing(effectRecord_, inputs, outputs, sampleFrames);
}

void PluginHost::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
{
    // The double entry is called only when the record provides it.
    if (effectRecord_ != nullptr && effectRecord_->processDoubleReplacing != nullptr)
        effectRecord_->processDoubleReplacing(effectRecord_, inputs, outputs, sampleFrames);
}
