#pragma once

// The resource number of every editor bitmap: generators/artgen paints and embeds
// each under its number, the panel (editor/PanelLayout) and the preset bar
// (editor/presetbar/PresetBarLayout) draw with them. Strips stack their
// frames vertically; the frame counts live with the painter and the layouts.
namespace artwork
{

// The panel art: the editor's background, also behind the value displays,
// the preset name field and the preset menu (each drawn from its own place).
inline constexpr int kPanel = 4000;
// The about picture over the panel.
inline constexpr int kAbout = 3999;

// Panel controls.
inline constexpr int kKnobStrip = 2002;
inline constexpr int kStopButton = 2003;
inline constexpr int kSpeedButton = 2004;
inline constexpr int kSpeedLever = 2005;
inline constexpr int kHornMarkerGroove = 2008;
inline constexpr int kHornMarkerLight = 2009;
inline constexpr int kDrumMarkerLight = 2010;
inline constexpr int kDrumMarkerGroove = 2013;
inline constexpr int kBypassButton = 4001;
inline constexpr int kCpuModeButton = 4002;
inline constexpr int kModIndicator = 4003;
inline constexpr int kSustainIndicator = 4004;
inline constexpr int kMidiChannel = 4005;
// The previous/next rocker, used by the MIDI channel and the preset bar.
inline constexpr int kRocker = 19997;

// Preset bar.
inline constexpr int kBankLabel = 19990;
inline constexpr int kPresetLabel = 19899;
inline constexpr int kRecallA = 19991;
inline constexpr int kRecallB = 19992;
inline constexpr int kLoadBank = 19993;
inline constexpr int kSaveBank = 19994;
inline constexpr int kStoreA = 19995;
inline constexpr int kStoreB = 19996;
inline constexpr int kLoadPreset = 19998;
inline constexpr int kSavePreset = 19999;
inline constexpr int kManual = 989;

} // namespace artwork
