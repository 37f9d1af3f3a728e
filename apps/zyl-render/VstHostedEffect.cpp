/*
 * Adapts a loaded VST 2.4 library to the HostedEffect interface by forwarding each call to a
 * PluginHost. The constructor checks the path and the effect's capabilities and throws RenderError
 * before any other call can reach a bad library. The state-changing and processing calls end with
 * drainCalls, which passes recorded automation to the observer and empties the record. start and
 * stop bracket processing, and started_ lets stop return early when no start is in force.
 */
#include "apps/zyl-render/VstHostedEffect.h"

#include "apps/zyl-render/RenderError.h"

#include <dlfcn.h>
#include <filesystem>

VstHostedEffect::VstHostedEffect(const std::string& libraryPath)
{
    // The error_code overloads return false on a filesystem failure instead of throwing, so an
    // unreadable path ends up in the "no such file" message.
    std::error_code error;
    if (std::filesystem::is_directory(libraryPath, error))
        throw RenderError("cannot load plug-in \"" + libraryPath + "\": it is a folder");
    if (!std::filesystem::is_regular_file(libraryPath, error))
        throw RenderError("cannot load plug-in \"" + libraryPath + "\": no such file");
    if (!host_.load(libraryPath))
        throw RenderError("cannot load plug-in \"" + libraryPath + "\": " + host_.error());
    // The library stays mapped until the program ends, as in most hosts: the
    // system libraries it pulls in (pixman, fontconfig) keep process-wide
    // tables that must not outlive their code, and a second instance (the
    // scratch one of the value look-up) then finds it loaded.
    dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Reached only after load succeeded; any throw below leaves no constructed object behind.
    const AEffect* effect = host_.effect();
    // Replacing processing is what VST 2.4 requires of every effect.
    if ((effect->flags & effFlagsCanReplacing) == 0 || effect->processReplacing == nullptr)
        throw RenderError("\"" + libraryPath +
                          "\" is not a VST 2.4 effect: it cannot process replacing");
    if (effect->numOutputs < 1) throw RenderError("\"" + libraryPath + "\" has no audio outputs");
}

std::string VstHostedEffect::effectName()
{
    std::string name = host_.effectName();
    // Falls back from the effect name to the product string, then to a placeholder: an empty name
    // and empty product give "(unnamed plug-in)".
    if (name.empty()) name = host_.productString();
    return name.empty() ? std::string("(unnamed plug-in)") : name;
}

std::int32_t VstHostedEffect::vendorVersion()
{
    return static_cast<std::int32_t>(host_.vendorVersion());
}

bool VstHostedEffect::canProcessDouble()
{
    // Some frameworks fill the pointer without the flag: both must be there.
    const AEffect* effect = host_.effect();
    return (effect->flags & effFlagsCanDoubleReplacing) != 0 &&
           effect->processDoubleReplacing != nullptr;
}

bool VstHostedEffect::programsAreChunks()
{
    return (host_.effect()->flags & effFlagsProgramChunks) != 0;
}

bool VstHostedEffect::receivesMidi()
{
    // A canDo answer of 0 or below counts as no; the synth flag alone is enough to accept MIDI.
    return host_.canDo("receiveVstMidiEvent") > 0 || host_.canDo("receiveVstEvents") > 0 ||
           (host_.effect()->flags & effFlagsIsSynth) != 0;
}

void VstHostedEffect::setParameter(int index, float value)
{
    host_.setParameter(index, value);
    drainCalls();
}

int VstHostedEffect::currentProgram()
{
    return static_cast<int>(host_.dispatch(effGetProgram));
}

void VstHostedEffect::setProgram(int index)
{
    // The program change is bracketed by begin and end so the plug-in sees it as one sequence.
    host_.dispatch(effBeginSetProgram);
    host_.dispatch(effSetProgram, 0, index);
    host_.dispatch(effEndSetProgram);
    drainCalls();
}

std::optional<std::string> VstHostedEffect::programName(int index)
{
    std::string name;
    // nullopt when the plug-in reports no name for that index.
    if (!host_.programNameIndexed(index, name)) return std::nullopt;
    return name;
}

std::intptr_t VstHostedEffect::setChunk(std::span<const std::uint8_t> data, bool programOnly)
{
    const VstIntPtr answer =
        host_.setChunk(data.data(), static_cast<VstIntPtr>(data.size()), programOnly);
    drainCalls();
    return answer;
}

bool VstHostedEffect::setChannels(int inputs, int outputs)
{
    return host_.setSpeakerArrangement(inputs, outputs);
}

void VstHostedEffect::start(double sampleRateHz, int maxBlockFrames, bool doublePrecision)
{
    // Rates, block sizes and precision are all set while suspended, before resume and
    // start-process.
    host_.setHostSampleRate(static_cast<float>(sampleRateHz));
    host_.setHostBlockSize(maxBlockFrames);
    host_.setSampleRate(static_cast<float>(sampleRateHz));
    host_.setBlockSize(maxBlockFrames);
    // 1 asks for double-precision processing, 0 for float.
    host_.dispatch(effSetProcessPrecision, 0, doublePrecision ? 1 : 0);
    host_.resume();
    host_.dispatch(effStartProcess);
    started_ = true;
    drainCalls();
}

void VstHostedEffect::stop()
{
    // Without a prior start, or after a stop, nothing is dispatched.
    if (!started_) return;
    host_.dispatch(effStopProcess);
    host_.suspend();
    started_ = false;
    drainCalls();
}

void VstHostedEffect::sendMidi(std::span<const MidiMessage> messages)
{
    // Reused across calls to keep its capacity; cleared so only this batch's messages are sent.
    events_.clear();
    for (const MidiMessage& m : messages)
        events_.push_back(PluginHost::midiEvent(m.bytes[0], m.bytes[1], m.bytes[2], m.deltaFrames));
    host_.processEvents(events_);
    drainCalls();
}

void VstHostedEffect::process(float* const* inputs, float* const* outputs, int frames)
{
    // const_cast because the VST interface takes non-const pointer arrays.
    host_.processReplacing(const_cast<float**>(inputs), const_cast<float**>(outputs), frames);
    drainCalls();
}

void VstHostedEffect::process(double* const* inputs, double* const* outputs, int frames)
{
    host_.processDoubleReplacing(const_cast<double**>(inputs), const_cast<double**>(outputs),
                                 frames);
    drainCalls();
}

void VstHostedEffect::setAutomationObserver(AutomationObserver observer)
{
    automationObserver_ = std::move(observer);
}

void VstHostedEffect::drainCalls()
{
    // Without an observer the recorded calls are still cleared, so they never accumulate.
    if (automationObserver_)
        for (const HostCall& call : host_.callsWith(audioMasterAutomate))
            automationObserver_(call.index, call.opt);
    host_.clearCalls();
}

EffectFactory vstEffectFactory(const std::string& libraryPath)
{
    // The path is captured by value; each call of the factory loads a fresh instance.
    return [libraryPath]() -> std::unique_ptr<HostedEffect>
    { return std::make_unique<VstHostedEffect>(libraryPath); };
}
