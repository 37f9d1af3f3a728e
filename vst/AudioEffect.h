// The effect side of the VST 2.4 interface, first level: owns the AEffect
// record, turns the host's C calls into virtual calls, and talks back to the
// host through its callback.
#pragma once

#include "vst/VstOpcodes.h"
#include "vst/VstRecords.h"

#include <atomic>

class AEffEditor;

class AudioEffect
{
  public:
    // Control thread (the entry). numPrograms and numParams go into the record.
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    // Deletes the registered editor.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect_; }

    // Host notifications (automation, display updates, edit gestures) are
    // held back until the entry has handed the record to the host: a host
    // that gets a callback for an effect it does not know yet may crash or
    // misfile it. The entry calls this once after construction.
    void enableHostNotifications()
    {
        hostNotificationsEnabled_.store(true, std::memory_order_relaxed);
    }
    bool areHostNotificationsEnabled() const
    {
        return hostNotificationsEnabled_.load(std::memory_order_relaxed);
    }

    // Any thread: routes one dispatcher opcode to its virtual operation;
    // unknown opcodes answer 0. Null pointers from the host answer 0 and touch nothing.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    // Control thread.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    // A rate that is not a positive number, or a block size below 1, is
    // ignored: everything derived from them would divide by it.
    virtual void setSampleRate(float newSampleRate);
    virtual void setBlockSize(VstInt32 newBlockSize);
    float getSampleRate() const { return sampleRate_; }  // Hz, 44100 until the host sets it
    VstInt32 getBlockSize() const { return blockSize_; } // 1024 until the host sets it

    // Audio thread. Both entries replace the outputs; the default writes nothing.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

    // Any thread.
    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);
    // setParameter, then audioMasterAutomate with the same index and value.
    virtual void setParameterAutomated(VstInt32 index, float value);

    // Control thread: programs.
    virtual void setProgram(VstInt32 program) { curProgram_ = program; }
    virtual VstInt32 getProgram() { return curProgram_; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);

    // Control thread: parameter texts, written into host buffers.
    virtual void getParameterLabel(VstInt32 index, char* label);
    virtual void getParameterDisplay(VstInt32 index, char* text);
    virtual void getParameterName(VstInt32 index, char* text);

    // Control thread: state as one opaque block. getChunk hands out memory
    // the effect owns; it stays valid until the next getChunk or the end.
    virtual VstInt32 getChunk(void** data, bool isPreset = false);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

    // Construction: what the record tells the host.
    virtual void setUniqueID(VstInt32 id) { cEffect_.uniqueID = id; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect_.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect_.numOutputs = outputs; }
    virtual void setInitialDelay(VstInt32 delaySamples) { cEffect_.initialDelay = delaySamples; }
    virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    virtual void canDoubleReplacing(bool state = true)
    {
        setFlag(effFlagsCanDoubleReplacing, state);
    }
    virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    // The effect owns the editor it registers (deleted with the effect);
    // registering one raises the has-editor flag, null clears it.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor_; }

    // Host queries; they work during construction too.
    virtual VstInt32 getMasterVersion(); // audioMasterVersion, 0 without a host
    // Audio thread: audioMasterPinConnected. The host answers 0 for a
    // connected pin; a missing callback counts as connected.
    virtual bool isInputConnected(VstInt32 input);
    virtual bool isOutputConnected(VstInt32 output);

  protected:
    // Calls the host unconditionally (queries); 0 without a callback.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // Calls the host only once notifications are enabled; 0 otherwise.
    VstIntPtr notifyHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                         void* ptr = nullptr, float opt = 0.0f);

    void setFlag(VstInt32 flag, bool state);

    audioMasterCallback audioMaster_;
    AEffEditor* editor_ = nullptr;
    float sampleRate_ = 44100.0f;
    VstInt32 blockSize_ = 1024;
    VstInt32 numPrograms_;
    VstInt32 numParams_;
    VstInt32 curProgram_ = 0;
    AEffect cEffect_{};

  private:
    std::atomic<bool> hostNotificationsEnabled_{false};
};
