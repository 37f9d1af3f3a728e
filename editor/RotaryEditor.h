#pragma once

#include "editor/presetbar/CPresetSystemEditor.h"
#include "parameters/ParameterTable.h"

#include <array>
#include <atomic>
#include <cstdint>

class CBitmap;
class CControl;
class CParamDisplay;
class RotaryEditorFeed;

// The plug-in's editor: the 401 x 570 panel of knobs, value displays,
// lever, buttons, rotor markers and MIDI indicators above the preset bar,
// kept in step with the parameters both ways.
//
// Parameter changes may arrive on any thread (the audio thread through MIDI
// and Setup, the host's automation thread) while the window thread builds
// or destroys the controls: setParameter therefore only records the value,
// and the window thread's idle hands it to the controls.
class RotaryEditor : public CPresetSystemEditor
{
  public:
    // Control thread (the effect's constructor). feed may be null: the
    // animated controls then stay still.
    RotaryEditor(CPresetSystemEffect* effect, const RotaryEditorFeed* feed);
    // Closes the window if the host never did.
    ~RotaryEditor() override;

    // Control thread, once after construction: handed to every value-text
    // callback; until it arrives those that need it show nothing. Only its
    // being non-null counts (RotaryEffect hands a dummy; see there).
    void setDisplayUserData(void* data) { displayUserData_ = data; }

    // Window thread. False, creating nothing, for a null parent, a missing
    // background or a window that cannot be made. Opening while open
    // closes the old window first.
    bool open(void* parent) override;
    // Window thread: the whole editor in a frame without a native window,
    // for offscreen drawing and tests.
    bool openHeadless();
    void close() override;
    // Window thread: recorded parameter changes reach the controls, the
    // markers and indicators move, the preset bar shows its recorded name
    // reports, then the frame draws what changed.
    void idle() override;

    // Any thread: records the value for the next idle.
    void setParameter(VstInt32 index, float value) override;
    // Window thread.
    // Every change goes to the host as setParameterAutomated alone. The
    // controls' gestures (controlBeginEdit/EndEdit) are deliberately not
    // passed on as audioMasterBeginEdit/EndEdit: the plug-in has never sent
    // them, and automation recorded with it rests on plain automate calls
    // (ZylOnOffButton reports the old value and then the new one for that
    // reason). The only edit gesture hosts see is the one on parameter 0
    // that marks a preset change (CPresetSystemEffect::selectPreset).
    void valueChanged(CControl* control) override;

    // Window thread, while open (null otherwise): the panel control with
    // this tag, and a parameter's value display (which 1: Setup's second).
    CControl* panelControl(int32_t tag) const;
    CParamDisplay* valueDisplay(int32_t tag, int which = 0) const;

  private:
    static constexpr int kParams = param::kNumHostParams;

    bool openFrame(void* parent);
    void buildPanel();
    void clearControlReferences();
    void applyRecordedValues();
    void stepMidiChannel(int direction);
    void animate();

    const RotaryEditorFeed* feed_;
    CBitmap* background_ = nullptr; // decoded at the first open
    void* displayUserData_ = nullptr;

    // Control references, set by the panel build, null while closed.
    std::array<CControl*, kParams> paramControls_{};
    std::array<CParamDisplay*, kParams> displays_{};
    CParamDisplay* setupSecondDisplay_ = nullptr;
    CControl* hornMarker_ = nullptr;
    CControl* drumMarker_ = nullptr;
    CControl* aboutZone_ = nullptr;
    CControl* midiRocker_ = nullptr;
    CControl* modIndicator_ = nullptr;
    CControl* sustainIndicator_ = nullptr;

    // Written on any thread, taken on the window thread: the value is stored
    // before its flag is raised (release), the flag taken before the value
    // is read (acquire), so a taken flag never shows an older value.
    std::array<std::atomic<float>, kParams> recordedValue_{};
    std::array<std::atomic<bool>, kParams> recordedDirty_{};
    // MIDI channel rocker presses not yet applied (+1 right, -1 left each).
    std::atomic<int> pendingChannelSteps_{0};
};
