// The effect side of the VST 2.4 interface, second level: the 2.x queries
// (capabilities, pins, speaker arrangements, parameter properties, events,
// identity strings) and the host notifications for display and edit gestures.
#pragma once

#include "vst/AudioEffect.h"

class AudioEffectX : public AudioEffect
{
  public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~AudioEffectX() override = default;

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // Audio thread: events for the coming block (the list may be null).
    virtual VstInt32 processEvents(VstEvents* events);

    // Control thread: parameters.
    virtual bool canParameterBeAutomated(VstInt32 index);
    virtual bool string2parameter(VstInt32 index, char* text);
    virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties);

    // Control thread: programs.
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text);
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }

    // Control thread: channel layout.
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties);
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties);
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* inputArrangement,
                                       VstSpeakerArrangement* outputArrangement);
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** inputArrangement,
                                       VstSpeakerArrangement** outputArrangement);
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }

    // Control thread: identity.
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    // 1 yes, -1 no, 0 don't know; text is the whole capability string.
    virtual VstInt32 canDo(char* text);
    virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Processing state.
    virtual bool setBypass(bool onOff);
    virtual VstInt32 getTailSize() { return 0; } // samples; 0 = not reported
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    // Accepts a precision whose process entry the record announces.
    virtual bool setProcessPrecision(VstInt32 precision);

    // Host notifications (held back until the entry has returned).
    virtual bool updateDisplay();                             // audioMasterUpdateDisplay (42)
    virtual bool beginEdit(VstInt32 index);                   // audioMasterBeginEdit (43)
    virtual bool endEdit(VstInt32 index);                     // audioMasterEndEdit (44)
    virtual bool ioChanged();                                 // audioMasterIOChanged (13)
    virtual bool sizeWindow(VstInt32 width, VstInt32 height); // audioMasterSizeWindow (15)
};
