#pragma once

// The value-to-text callbacks of the panel's value displays. Each turns a
// normalised value (0..1; anything else is clamped, NaN reads as 0) into
// the text under its knob, computed with the parameter's own value curve,
// and writes at most the 256-byte buffer it is given. The result is unused.
//
// Callbacks marked "needs user data" write nothing while the display user
// data is null: their displays stay blank until the effect has handed the
// editor that pointer.
//
// Window thread (they run when a display draws).
namespace display
{

constexpr int kTextBytes = 256;

bool speedText(float value, char text[kTextBytes], void* userData);        // needs user data
bool inertiaText(float value, char text[kTextBytes], void* userData);      // needs user data
bool distanceText(float value, char text[kTextBytes], void* userData);     // needs user data
bool hornHighPassText(float value, char text[kTextBytes], void* userData); // needs user data
bool drumLowPassText(float value, char text[kTextBytes], void* userData);  // needs user data
bool levelText(float value, char text[kTextBytes], void* userData);        // needs user data
bool eqText(float value, char text[kTextBytes], void* userData);
bool setupText1(float value, char text[kTextBytes], void* userData);  // needs user data
bool setupText2(float value, char text[kTextBytes], void* userData);  // needs user data
bool ampTypeText(float value, char text[kTextBytes], void* userData); // needs user data
bool driveText(float value, char text[kTextBytes], void* userData);
bool roomSizeText(float value, char text[kTextBytes], void* userData);
bool colorText(float value, char text[kTextBytes], void* userData);

} // namespace display
