#pragma once

#include "gui/GuiTypes.h"
#include "resources/ArtworkIds.h"

#include <cstdint>

// Where the preset bar's controls sit on the bottom strip of the editor and
// what they draw with. Coordinates are window pixels (left, top, right,
// bottom); bitmaps are embedded resource numbers; each strip bitmap holds
// `frames` frames stacked vertically.
namespace presetbar
{

// The panel art, which also serves as background of the name field and
// the menu (each drawn from its own position in it).
constexpr int kBackgroundBitmap = artwork::kPanel;

constexpr int32_t kNameFieldTag = 149;
constexpr int32_t kRockerTag = 150;
constexpr int32_t kLoadBankTag = 151;
constexpr int32_t kSaveBankTag = 152;
constexpr int32_t kLoadPresetTag = 153;
constexpr int32_t kSavePresetTag = 154;
constexpr int32_t kMenuTag = 161;
constexpr int32_t kBankLabelTag = 162;
constexpr int32_t kPresetLabelTag = 163;
constexpr int32_t kStoreATag = 164;
constexpr int32_t kStoreBTag = 165;
constexpr int32_t kRecallATag = 166;
constexpr int32_t kRecallBTag = 167;
constexpr int32_t kManualTag = 168;
constexpr int32_t kFirstTag = kNameFieldTag;
constexpr int32_t kLastTag = kManualTag;

// The name field's row before its height is fitted to the font.
constexpr CRect kNameFieldRow{146, 554, 262, 568};
constexpr CColor kNameFieldBack{255, 255, 255, 255};
constexpr CColor kNameFieldInk{36, 36, 32, 255};

constexpr CRect kMenuRect{263, 554, 275, 568};
// Four columns of eight for the 32 presets.
constexpr int32_t kMenuItemsPerColumn = 8;

struct StripSpec
{
    int32_t tag;
    CRect rect;
    int bitmap;
    int32_t frames;
};

constexpr StripSpec kRocker{kRockerTag, CRect(278, 554, 309, 568), artwork::kRocker, 5};

enum class ButtonKind
{
    SaveLoad,        // load and save arrows: a right-click sends 0.5
    Kick,            // A/B arrows, the manual
    DoubleClickKick, // BANK and PRESET labels
};

struct ButtonSpec
{
    ButtonKind kind;
    StripSpec strip;
};

// The eleven buttons in creation order.
extern const ButtonSpec kButtons[11];

} // namespace presetbar
