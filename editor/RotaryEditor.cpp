/*
 * Builds and drives the editor's panel. The constructor only sets the size. open or openHeadless
 * loads the panel bitmap on first use, creates a MyFrame and fills it from the panel tables, and
 * close tears it down and nulls every stored control pointer. setParameter only records values and
 * rocker steps in atomic fields; idle later applies them to the controls, then moves the rotor
 * markers and lamps from the feed. valueChanged sends control edits back to the effect.
 */
#include "editor/RotaryEditor.h"

#include "editor/CAbout.h"
#include "editor/CAnimKnob3.h"
#include "editor/CClickKickButton.h"
#include "editor/CTorvelParamDisplay.h"
#include "editor/MyFrame.h"
#include "editor/PanelLayout.h"
#include "editor/RotaryEditorFeed.h"
#include "editor/ZylMarker.h"
#include "editor/ZylOnOffButton.h"
#include "editor/ZylVerticalSwitch.h"
#include "editor/presetbar/CPSRockerSwitch.h"
#include "gui/CBitmap.h"
#include "gui/CMovieBitmap.h"
#include "parameters/ParameterTable.h"
#include "presets/CPresetSystemEffect.h"

#include <iterator>

namespace
{

// The controls that show a parameter carry its index as their tag.
constexpr int32_t kSpeedTag = param::kSpeed;
constexpr int32_t kLeverTag = param::kLever;
constexpr int32_t kSetupTag = param::kSetup;
constexpr int32_t kMidiChannelTag = param::kMIDIchl;
// MIDIchl has 18 positions (Off, 1..16, omni): one rocker press moves one.
constexpr float kMidiChannelStep = 1.0f / 17.0f;

// Holds the build's own reference on a bitmap; the controls keep theirs.
struct BuildBitmap
{
    // new gives the bitmap one reference, which the destructor's forget drops, so only controls
    // that remembered the bitmap keep it alive afterwards.
    explicit BuildBitmap(int id) : bitmap(new CBitmap(id)) {}
    ~BuildBitmap() { bitmap->forget(); }
    BuildBitmap(const BuildBitmap&) = delete;
    BuildBitmap& operator=(const BuildBitmap&) = delete;
    CBitmap* get() const { return bitmap; }

    CBitmap* bitmap;
};

// A rotor phase brought back into one turn.
float wrapTurn(double phase)
{
    // At most one turn is corrected each way: 1.3 becomes 0.3, -0.2 becomes 0.8, and exactly 1.0
    // stays as it is.
    if (phase > 1.0)
        phase -= 1.0;
    else if (phase < 0.0)
        phase += 1.0;
    return static_cast<float>(phase);
}

} // namespace

RotaryEditor::RotaryEditor(CPresetSystemEffect* owner, const RotaryEditorFeed* feed)
    : CPresetSystemEditor(owner), feed_(feed)
{
    // Until a frame is built, panelControl and valueDisplay return nullptr for every tag.
    clearControlReferences();
    // The size from the layout, the panel picture only when a window opens:
    // decoding it took most of an instance's creation time and a third of
    // its memory, and many instances never show their editor.
    rect_.left = 0;
    rect_.top = 0;
    // The size is reported before any bitmap exists; the frame later takes the bitmap's own width
    // and height instead.
    rect_.right = static_cast<int16_t>(panel::kEditorWidth);
    rect_.bottom = static_cast<int16_t>(panel::kEditorHeight);
}

RotaryEditor::~RotaryEditor()
{
    // Closes first, so the frame and its controls are gone before the background's reference is
    // dropped below.
    if (frame_ != nullptr) close();
    // The effect's pointer is cleared only if it still names this editor, so an editor that
    // replaced this one stays attached.
    if (effect_ != nullptr && effect_->getEditor() == this) effect_->setEditor(nullptr);
    if (background_ != nullptr) background_->forget();
}

bool RotaryEditor::open(void* parent)
{
    // A host open without a parent fails; only openHeadless builds a frame with a null parent.
    if (parent == nullptr) return false;
    return openFrame(parent);
}

bool RotaryEditor::openHeadless()
{
    return openFrame(nullptr);
}

bool RotaryEditor::openFrame(void* parent)
{
    // The bitmap is decoded once and kept until the destructor, so reopening reuses it. If it
    // fails to load, every open fails.
    if (background_ == nullptr) background_ = new CBitmap(panel::kBackgroundBitmap);
    if (!background_->isLoaded()) return false;
    // Never two frames: a second open replaces the first window.
    if (frame_ != nullptr) close();

    // Values recorded so far are stale once the controls read the current
    // ones; drop the flags first so that no later change is lost.
    for (std::atomic<bool>& dirty : recordedDirty_)
        dirty.store(false, std::memory_order_relaxed);
    pendingChannelSteps_.store(0, std::memory_order_relaxed);

    auto* newFrame = new MyFrame(CRect(rect_.left, rect_.top, rect_.left + background_->getWidth(),
                                       rect_.top + background_->getHeight()),
                                 parent, this);
    // A headless frame is kept without this check. A windowed frame that failed to open is closed
    // and never stored in frame_.
    if (parent != nullptr && !newFrame->isOpen())
    {
        newFrame->close();
        return false;
    }
    frame_ = newFrame;
    frame_->setBackground(background_);
    // The knob mode is set before buildPanel creates the knobs, and the base class opens only once
    // frame_ holds the full panel.
    setKnobMode(kLinearMode);
    buildPanel();
    CPresetSystemEditor::open(parent);
    return true;
}

void RotaryEditor::close()
{
    CPresetSystemEditor::close();
    clearControlReferences();
    if (frame_ == nullptr) return;
    // frame_ is nulled before the frame closes, so any idle reached during the close returns at
    // once.
    CFrame* closing = frame_;
    frame_ = nullptr;
    closing->close();
}

void RotaryEditor::clearControlReferences()
{
    paramControls_.fill(nullptr);
    displays_.fill(nullptr);
    setupSecondDisplay_ = nullptr;
    hornMarker_ = drumMarker_ = aboutZone_ = midiRocker_ = modIndicator_ = sustainIndicator_ =
        nullptr;
}

void RotaryEditor::buildPanel()
{
    using namespace panel;
    clearControlReferences();

    auto initialValue = [this](int32_t tag)
    { return effect_ != nullptr ? effect_->getParameter(tag) : 0.0f; };
    auto add = [this, &initialValue](CControl* control, bool showsParameter)
    {
        // Only controls that show a parameter read a starting value. The markers and lamps are set
        // by animate.
        if (showsParameter) control->setValue(initialValue(control->getTag()));
        frame_->addView(control);
        return control;
    };
    auto addDisplay =
        [this, &add](int32_t tag, const CRect& where, CParamDisplayValueToStringProc text)
    {
        auto* display = new CTorvelParamDisplay(where, background_, 0);
        // The display repaints the panel art under itself before its text.
        display->setBackOffset(CPoint(where.left, where.top));
        display->setValueToStringProc(text, displayUserData_);
        display->setListener(this);
        display->setTag(tag);
        add(display, true);
        return display;
    };

    // One strip is shared by all 26 knobs; each knob keeps its own reference after this helper
    // drops the build's at the end of buildPanel.
    const BuildBitmap knobStrip(kKnobStripBitmap);
    auto addKnobs = [&](const KnobSpec* rows, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const KnobSpec& row = rows[i];
            auto* knob = new CAnimKnob3(row.rect, this, row.tag, kKnobFrames, kKnobFrameHeight,
                                        knobStrip.get(), CPoint(), row.stepCount,
                                        row.stepRangeStart, row.stepRangeEnd);
            knob->setDragScale(row.dragScale);
            knob->setWheelStep(row.wheelStep);
            knob->setWheelFineFactor(kKnobWheelFineFactor);
            knob->setValue(initialValue(row.tag));
            knob->setDefaultValue(row.resetValue);
            frame_->addView(knob);
            paramControls_[static_cast<std::size_t>(row.tag)] = knob;
            displays_[static_cast<std::size_t>(row.tag)] =
                addDisplay(row.tag, displayRect(row.rect), row.text);
            // Only Setup's row has secondText, so setupSecondDisplay_ receives its second display.
            if (row.secondText != nullptr)
                setupSecondDisplay_ =
                    addDisplay(row.tag, secondDisplayRect(row.rect), row.secondText);
        }
    };

    // Views go into the frame in this order: horn knobs, lever column, middle and drum knobs,
    // markers, about zone, bar row.
    addKnobs(kHornKnobs, std::size(kHornKnobs));
    {
        const BuildBitmap stop(kStopButton.bitmap);
        const BuildBitmap speed(kSpeedButton.bitmap);
        const BuildBitmap lever(kLever.bitmap);
        paramControls_[kStopButton.tag] =
            add(new ZylOnOffButton(kStopButton.rect, this, kStopButton.tag, stop.get()), true);
        paramControls_[kSpeedButton.tag] =
            add(new CClickKickButton(kSpeedButton.rect, this, kSpeedButton.tag,
                                     kSpeedButtonFrameHeight, speed.get()),
                true);
        auto* leverSwitch = new ZylVerticalSwitch(kLever.rect, this, kLever.tag, lever.get(),
                                                  kLeverDragTop, kLeverDragBottom);
        leverSwitch->setWheelStep(kLeverWheelStep);
        leverSwitch->setWheelFineFactor(kLeverWheelFineFactor);
        leverSwitch->setDefaultValue(kLeverResetValue);
        paramControls_[kLever.tag] = add(leverSwitch, true);
    }
    addKnobs(kMiddleKnobs, std::size(kMiddleKnobs));
    addKnobs(kDrumKnobs, std::size(kDrumKnobs));
    {
        auto addMarker = [&](const MarkerSpec& row, CBitmap* highlight, CBitmap* track)
        {
            auto* marker =
                new ZylMarker(row.control.rect, this, row.control.tag, row.highlightStart,
                              row.markerPhase, row.trackWidth, highlight, track);
            marker->setMax(1.0f);
            marker->setMin(0.0f);
            return add(marker, true);
        };
        const BuildBitmap hornBand(kHornMarker.highlightBitmap);
        const BuildBitmap drumBand(kDrumMarker.highlightBitmap);
        const BuildBitmap hornGroove(kHornMarker.control.bitmap);
        const BuildBitmap drumGroove(kDrumMarker.control.bitmap);
        hornMarker_ = addMarker(kHornMarker, hornBand.get(), hornGroove.get());
        drumMarker_ = addMarker(kDrumMarker, drumBand.get(), drumGroove.get());
    }
    {
        const BuildBitmap picture(kAboutZone.bitmap);
        // The about zone shows no parameter; animate stops moving the markers while its value is
        // nonzero.
        aboutZone_ = add(new CAbout(kAboutZone.rect, this, kAboutZone.tag, picture.get(),
                                    kAboutPictureRect, CPoint(), kAboutVersionAt),
                         false);
    }
    {
        const BuildBitmap rocker(kMidiRocker.bitmap);
        // The frame height is the strip's height divided by its five frames, so a 70-pixel strip
        // gives 14.
        midiRocker_ =
            add(new CPSRockerSwitch(kMidiRocker.rect, this, kMidiRocker.tag,
                                    rocker.get()->getHeight() / kMidiRockerFrames, rocker.get()),
                false);
    }
    auto addMovie = [&](const ControlSpec& row, bool showsParameter)
    {
        const BuildBitmap strip(row.bitmap);
        return add(new CMovieBitmap(row.rect, this, row.tag, strip.get()), showsParameter);
    };
    auto addOnOff = [&](const ControlSpec& row)
    {
        const BuildBitmap strip(row.bitmap);
        return add(new ZylOnOffButton(row.rect, this, row.tag, strip.get()), true);
    };
    paramControls_[kMidiChannelDisplay.tag] = addMovie(kMidiChannelDisplay, true);
    paramControls_[kBypassButton.tag] = addOnOff(kBypassButton);
    paramControls_[kCpuModeButton.tag] = addOnOff(kCpuModeButton);
    // The lamps light only from idle; they start dark.
    modIndicator_ = addMovie(kModIndicator, false);
    sustainIndicator_ = addMovie(kSustainIndicator, false);
}

void RotaryEditor::idle()
{
    if (frame_ == nullptr) return;
    // Recorded values are applied before animating, so each idle shows every value recorded since
    // the previous one.
    applyRecordedValues();
    animate();
    CPresetSystemEditor::idle();
}

void RotaryEditor::applyRecordedValues()
{
    // exchange takes every pending step at once. For example, 3 steps call stepMidiChannel(1)
    // three times, and -2 calls stepMidiChannel(-1) twice.
    for (int steps = pendingChannelSteps_.exchange(0, std::memory_order_relaxed); steps != 0;)
    {
        const int direction = steps > 0 ? 1 : -1;
        stepMidiChannel(direction);
        steps -= direction;
    }
    for (std::size_t i = 0; i < recordedDirty_.size(); ++i)
    {
        // The acquire exchange pairs with setParameter's release store, so the value read is at
        // least as new as the one stored before the flag. A later store just shows the latest
        // value.
        if (!recordedDirty_[i].exchange(false, std::memory_order_acquire)) continue;
        const float v = recordedValue_[i].load(std::memory_order_relaxed);
        if (paramControls_[i] != nullptr) paramControls_[i]->setValue(v);
        if (displays_[i] != nullptr) displays_[i]->setValue(v);
        // Setup's second display follows the same value, because both words come from one
        // position.
        if (i == kSetupTag && setupSecondDisplay_ != nullptr) setupSecondDisplay_->setValue(v);
    }
}

void RotaryEditor::stepMidiChannel(int direction)
{
    if (effect_ == nullptr) return;
    // Each step adds or removes 1/17, so 17 steps cover Off to omni; from 0, one step up gives
    // 0.0588.
    float m =
        effect_->getParameter(kMidiChannelTag) + static_cast<float>(direction) * kMidiChannelStep;
    if (m > 1.0f) m = 1.0f;
    if (m < 0.0f) m = 0.0f;
    effect_->setParameterAutomated(kMidiChannelTag, m);
}

void RotaryEditor::animate()
{
    // The about box covers the panel: leave the animation where it was.
    if (aboutZone_ != nullptr && aboutZone_->getValue() != 0.0f) return;
    if (feed_ == nullptr) return;
    // In amp-only mode 0.5 parks both bands just outside their grooves.
    const bool ampOnly = feed_->ampOnly();
    if (hornMarker_ != nullptr)
        hornMarker_->setValue(ampOnly ? 0.5f : wrapTurn(feed_->hornPhase()));
    if (drumMarker_ != nullptr)
        drumMarker_->setValue(ampOnly ? 0.5f : wrapTurn(feed_->drumPhase()));
    if (modIndicator_ != nullptr) modIndicator_->setValue(feed_->modIndicator());
    if (sustainIndicator_ != nullptr) sustainIndicator_->setValue(feed_->sustainIndicator());
}

void RotaryEditor::setParameter(VstInt32 index, float value)
{
    // The value is stored before the flag's release store, so idle never sees the flag without
    // that value.
    if (index >= 0 && index < kParams)
    {
        const auto i = static_cast<std::size_t>(index);
        recordedValue_[i].store(value, std::memory_order_relaxed);
        recordedDirty_[i].store(true, std::memory_order_release);
    }
    else if (index == panel::kMidiRockerTag)
    {
        // The rocker's value as it was sent; it springs back to 0 on release.
        if (value > 0.0f)
            pendingChannelSteps_.fetch_add(1, std::memory_order_relaxed);
        else if (value < 0.0f)
            pendingChannelSteps_.fetch_sub(1, std::memory_order_relaxed);
    }
}

void RotaryEditor::valueChanged(CControl* control)
{
    CPresetSystemEditor::valueChanged(control);
    if (control == nullptr || effect_ == nullptr) return;
    const int32_t tag = control->getTag();
    const float v = control->getValue();
    // The speed button also throws the lever to its matching end.
    if (tag == kSpeedTag)
        effect_->setParameterAutomated(kLeverTag, static_cast<float>(static_cast<int>(v + 0.5f)));
    // Tags above the host parameters (the rocker, the preset bar) change no
    // setting; the effect only passes them back to setParameter.
    effect_->setParameterAutomated(tag, v);
    control->setDirty(true);
}

CControl* RotaryEditor::panelControl(int32_t tag) const
{
    // Parameter tags come from paramControls_ and other panel tags from their own fields. Unknown
    // tags give nullptr, and so does every tag while the panel is closed.
    if (tag >= 0 && tag < kParams) return paramControls_[static_cast<std::size_t>(tag)];
    switch (tag)
    {
    case panel::kHornMarkerTag:
        return hornMarker_;
    case panel::kDrumMarkerTag:
        return drumMarker_;
    case panel::kSustainIndicatorTag:
        return sustainIndicator_;
    case panel::kModIndicatorTag:
        return modIndicator_;
    case panel::kAboutZoneTag:
        return aboutZone_;
    case panel::kMidiRockerTag:
        return midiRocker_;
    default:
        return nullptr;
    }
}

CParamDisplay* RotaryEditor::valueDisplay(int32_t tag, int which) const
{
    if (tag < 0 || tag >= kParams) return nullptr;
    // which is 1 for Setup's second display; any other value is treated as 0, and tags other than
    // Setup have no second display.
    if (which == 1) return tag == kSetupTag ? setupSecondDisplay_ : nullptr;
    return displays_[static_cast<std::size_t>(tag)];
}
