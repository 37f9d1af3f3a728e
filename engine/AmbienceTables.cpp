#include "engine/Ambience.h"

// Early-reflection path lengths (m) and per-tap low-pass factors of the room.
const RoomTapTable kRoomTaps{
    {3.1, 4.3, 5.7, 6.3, 7.8, 8.3, 8.7, 9.3, 9.6, 10.5, 11.1, 11.7},
    {3, 4, 4.8, 7.5, 8.1, 8.5, 9.1, 9.5, 9.9, 10.3, 10.9, 11.3},
    {3.15, 4.08, 5.48, 6.8, 8.9, 10.5, 12.3, 12.9, 13.3, 13.7, 14.1, 14.9},
    {3.05, 4.47, 4.87, 7.4, 8.2, 11.4, 11.2, 11.8, 12.1, 12.9, 13.5, 14.6},
    {0.93, 0.91, 0.8, 0.7, 0.7, 0.65, 0.6, 0.55, 0.5, 0.35, 0, 0},
    {0.97, 0.9, 0.8, 0.7, 0.7, 0.65, 0.6, 0.55, 0.5, 0.35, 0, 0},
};

// "Size" positions 1..5: the two room values written and the factors they give.
const std::array<RoomSizePreset, kRoomSizeCount> kRoomSizePresets{{
    {0.193426f, 0.371357f, 0.6, 0.7},
    {0.306573f, 0.441384f, 0.7, 0.85},
    {0.386852f, 0.5f, 0.8, 1.0},
    {0.449122f, 0.462f, 0.9, 0.9},
    {0.5f, 0.419518f, 1.0, 0.8},
}};
