// The settings file "quvi2.ini": the quick slots and the version stamp.
#pragma once

#include "core/app.h"
#include "platform/ini.h"

namespace mk {

inline constexpr const char* kSettingsFile = "quvi2.ini";
inline constexpr const char* kAppVersion = "3.4.4";

// Writes "3.4.4" under "vv" "v" unless it is there already.
void stamp_version(App& app);
// Reads the four rhythm and four instrument quick slots with their defaults.
void read_quick_slots(App& app);
// Stores one quick slot: section "ekaaa" or "tone", key "sel0".."sel3".
void write_quick_slot(App& app, const char* section, int slot, int value);
// Writes a changed settings document now. When the write fails the user is
// told in a message box, as for a song that cannot be saved: once, until a
// write of the settings succeeds again. The old file stays as it was.
bool save_settings(App& app, IniFile& ini);

}  // namespace mk
