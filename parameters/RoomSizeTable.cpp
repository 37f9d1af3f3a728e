// Normalised room settings of the five Size positions.
#include "parameters/RoomSizeTable.h"

#include <algorithm>

namespace param
{
namespace
{

// Engine values in the comments: room size, virtual room size.
constexpr RoomSizePreset kRoomSizePresets[kNumRoomSizes] = {
    {0.193426f, 0.371357f}, // 0.6, 0.7
    {0.306573f, 0.441384f}, // 0.7, 0.85
    {0.386852f, 0.5f},      // 0.8, 1.0
    {0.449122f, 0.462f},    // 0.9, 0.9
    {0.5f, 0.419518f},      // 1.0, 0.8
};

} // namespace

const RoomSizePreset& roomSizePreset(int size) noexcept
{
    return kRoomSizePresets[std::clamp(size, 1, kNumRoomSizes) - 1];
}

} // namespace param
