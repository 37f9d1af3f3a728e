// The preset bar's buttons: kinds, tags, rectangles and strip bitmaps.
#include "editor/presetbar/PresetBarLayout.h"

#include "resources/ArtworkIds.h"

namespace presetbar
{

// Each entry pairs a button kind with its tag, rectangle, artwork and three strip frames. Along
// the row, a save arrow sits left of its label and a load arrow right of it: the save bank arrow
// spans x 4..16, the BANK label 16..53 and the load bank arrow 54..66. The arrows are 14 pixels
// tall; the labels span 556..566.
const ButtonSpec kButtons[11] = {
    {ButtonKind::SaveLoad, {kLoadBankTag, CRect(54, 554, 66, 568), artwork::kLoadBank, 3}},
    {ButtonKind::SaveLoad, {kSaveBankTag, CRect(4, 554, 16, 568), artwork::kSaveBank, 3}},
    {ButtonKind::DoubleClickKick, {kBankLabelTag, CRect(16, 556, 53, 566), artwork::kBankLabel, 3}},
    {ButtonKind::SaveLoad, {kLoadPresetTag, CRect(128, 554, 140, 568), artwork::kLoadPreset, 3}},
    {ButtonKind::SaveLoad, {kSavePresetTag, CRect(69, 554, 81, 568), artwork::kSavePreset, 3}},
    {ButtonKind::DoubleClickKick,
     {kPresetLabelTag, CRect(81, 556, 128, 566), artwork::kPresetLabel, 3}},
    {ButtonKind::Kick, {kRecallATag, CRect(333, 554, 345, 568), artwork::kRecallA, 3}},
    {ButtonKind::Kick, {kStoreATag, CRect(311, 554, 323, 568), artwork::kStoreA, 3}},
    {ButtonKind::Kick, {kRecallBTag, CRect(371, 554, 383, 568), artwork::kRecallB, 3}},
    {ButtonKind::Kick, {kStoreBTag, CRect(349, 554, 361, 568), artwork::kStoreB, 3}},
    {ButtonKind::Kick, {kManualTag, CRect(384, 554, 400, 568), artwork::kManual, 3}},
};

} // namespace presetbar
