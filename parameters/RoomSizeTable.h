#pragma once

// The room presets of the Size switch, as values of the two internal room
// settings they rewrite.
namespace param
{

inline constexpr int kNumRoomSizes = 5; // Size 1..5

struct RoomSizePreset
{
    float roomSize;        // "Early Refl. Room Size"
    float virtualRoomSize; // "Early Refl. Virtual Room Size"
};

// Size 1..5; sizes outside are clamped to the table.
const RoomSizePreset& roomSizePreset(int size) noexcept;

} // namespace param
