// The settings file "quvi2.ini": the quick slots and the version stamp.
#pragma once

#include "core/app.h"

namespace mk {

inline constexpr const char* kSettingsFile = "quvi2.ini";
inline constexpr const char* kAppVersion = "3.4.4";

// Writes "3.4.4" under "vv" "v" unless it is there already.
void stamp_version(App& app);
// Reads the four rhythm and four instrument quick slots with their defaults.
void read_quick_slots(App& app);
// Stores one quick slot: section "ekaaa" or "tone", key "sel0".."sel3".
void write_quick_slot(App& app, const char* section, int slot, int value);

}  // namespace mk
