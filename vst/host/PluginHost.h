// The host side of the VST 2.4 interface: loads a plug-in library (dlopen,
// LoadLibrary on Windows), calls its entry with our own host callback, and drives the effect
// only through the binary interface. Used by the tests, the benchmarks and
// the command-line tools; it knows nothing of any particular plug-in.
//
//     PluginHost host;
//     host.setVersionAnswer(2400);            // optional, 2400 is the default
//     if (!host.load(path)) { ... host.error() ... }
//     host.setSampleRate(48000); host.setBlockSize(512); host.resume();
//     host.processReplacing(in, out, 512);
//     host.calls();                           // every callback the plug-in made
//
// One PluginHost drives one effect instance; several may load the same
// library. Not thread-safe apart from the callback recording, which may be
// reached from any thread the plug-in calls from.
#pragma once

#include "vst/VstOpcodes.h"
#include "vst/VstRecords.h"
#include "vst/host/SharedLibrary.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using VstEntryProc = AEffect*(ZYL_VST_CALL*)(audioMasterCallback);

// One call the plug-in made to the host callback.
struct HostCall
{
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    bool withEffect = false;  // the effect record pointer was not null
    bool duringEntry = false; // made before the entry returned
};

class PluginHost
{
  public:
    PluginHost();
    // Closes the effect (effClose) and unloads the library.
    ~PluginHost();

    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Opens the library, finds "VSTPluginMain" (else "main"), calls it with
    // our callback and checks the record's magic. On success also sends
    // effOpen. False (with error()) when any step fails; the library stays
    // loaded so that entry() and symbol() can still be inspected.
    bool load(const std::string& libraryPath);
    // Calls an entry function of this process instead (tests of the
    // interface layer itself); otherwise as load.
    bool start(VstEntryProc entryFunction);
    const std::string& error() const { return lastError_; }
    bool isLoaded() const { return effectRecord_ != nullptr; }

    // Closes the effect now (effClose); the library stays loaded.
    void close();

    AEffect* effect() const { return effectRecord_; }
    VstEntryProc entry() const { return entryProc_; }
    // An export of the loaded library; null when missing.
    void* symbol(const char* name) const;
    // The callback every effect of this host is created with.
    static audioMasterCallback callback();

    // --- Answers the callback gives -------------------------------------
    void setVersionAnswer(VstIntPtr version) { versionAnswer_ = version; }
    // audioMasterPinConnected: unset pins are connected (answer 0).
    void setPinConnected(bool output, VstInt32 pin, bool connected);
    void setHostSampleRate(float rateHz) { hostSampleRate_ = rateHz; }
    void setHostBlockSize(VstInt32 frames) { hostBlockSize_ = frames; }

    // --- Recorded calls -------------------------------------------------
    // Long renders may switch the recording off (it is on at the start).
    void setRecording(bool on);
    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsWith(VstInt32 opcode) const;
    void clearCalls();

    // --- Dispatcher ------------------------------------------------------
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    void setSampleRate(float rateHz) { dispatch(effSetSampleRate, 0, 0, nullptr, rateHz); }
    void setBlockSize(VstInt32 frames) { dispatch(effSetBlockSize, 0, frames); }
    void resume() { dispatch(effMainsChanged, 0, 1); }
    void suspend() { dispatch(effMainsChanged, 0, 0); }

    // Texts are read into a zeroed buffer of kTextBufferSize bytes.
    static constexpr int kTextBufferSize = 256;
    std::string effectName();
    std::string vendorString();
    std::string productString();
    VstIntPtr vendorVersion() { return dispatch(effGetVendorVersion); }
    VstIntPtr vstVersion() { return dispatch(effGetVstVersion); }
    VstIntPtr plugCategory() { return dispatch(effGetPlugCategory); }
    VstIntPtr canDo(const std::string& capability);

    std::string parameterName(VstInt32 index);
    std::string parameterLabel(VstInt32 index);
    std::string parameterDisplay(VstInt32 index);
    bool canBeAutomated(VstInt32 index) { return dispatch(effCanBeAutomated, index) != 0; }
    // The record starts zeroed; false when the plug-in declines.
    bool parameterProperties(VstInt32 index, VstParameterProperties& properties);
    bool inputProperties(VstInt32 index, VstPinProperties& properties);
    bool outputProperties(VstInt32 index, VstPinProperties& properties);
    // Builds two arrangements with the given channel counts.
    bool setSpeakerArrangement(VstInt32 inputChannels, VstInt32 outputChannels);

    // Through the record's function pointers.
    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);

    std::string programName();
    void setProgramName(const std::string& name);
    // False when the plug-in answers 0 for that index.
    bool programNameIndexed(VstInt32 index, std::string& name, VstInt32 category = -1);

    // A copy of the plug-in's chunk (empty when it answers 0 bytes).
    std::vector<std::uint8_t> getChunk(bool isPreset = false);
    // The plug-in's answer; the bytes are passed as given.
    VstIntPtr setChunk(const void* data, VstIntPtr byteSize, bool isPreset = false);
    VstIntPtr setChunk(const std::vector<std::uint8_t>& bytes, bool isPreset = false)
    {
        return setChunk(bytes.data(), static_cast<VstIntPtr>(bytes.size()), isPreset);
    }

    // Sends the events as one VstEvents list (effProcessEvents).
    VstIntPtr processEvents(const std::vector<VstMidiEvent>& events);
    static VstMidiEvent midiEvent(unsigned char status, unsigned char data1, unsigned char data2,
                                  VstInt32 deltaFrames = 0);

    // Through the record's function pointers; buffers are the caller's.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames);
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

  private:
    static VstIntPtr ZYL_VST_CALL hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                               VstIntPtr value, void* ptr, float opt);
    VstIntPtr answer(const HostCall& call);
    std::string readText(VstInt32 opcode, VstInt32 index);

    SharedLibrary library_;
    VstEntryProc entryProc_ = nullptr;
    AEffect* effectRecord_ = nullptr;
    std::string lastError_;
    bool inEntry_ = false;

    VstIntPtr versionAnswer_ = kVstVersion;
    float hostSampleRate_ = 44100.0f;
    VstInt32 hostBlockSize_ = 1024;
    std::map<std::pair<bool, VstInt32>, bool> pinConnected_;

    mutable std::mutex callsMutex_;
    std::vector<HostCall> recorded_;
    bool recording_ = true;
};
