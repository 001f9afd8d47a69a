/*
 * Keeps the quick slots and the version stamp on disk. Functions that read or store values open
 * their own IniFile; a quick slot write hands its one to save_settings, whose close() result
 * decides whether the user gets a message.
 */
#include "core/settings.h"

#include <cmath>
#include <string>

#include "platform/ini.h"

namespace mk {

void stamp_version(App& app) {
  IniFile ini(app.storage(), kSettingsFile);
  if (ini.read_string("vv", "v", "") != kAppVersion) ini.write_string("vv", "v", kAppVersion);
}

void read_quick_slots(App& app) {
  static constexpr int kRhythmDefaults[4] = {0, 1, 15, 3};
  static constexpr int kToneDefaults[4] = {0, 1, 2, 3};
  IniFile ini(app.storage(), kSettingsFile);
  for (int i = 0; i < 4; ++i) {
    std::string key = "sel" + std::to_string(i);
    // Values are read as reals and rounded to the nearest whole number: 14.6 gives 15.
    app.sel_ekaaa[static_cast<size_t>(i)] =
        static_cast<int>(std::lround(ini.read_real("ekaaa", key, kRhythmDefaults[i])));
    app.sel_tone[static_cast<size_t>(i)] =
        static_cast<int>(std::lround(ini.read_real("tone", key, kToneDefaults[i])));
  }
}

void write_quick_slot(App& app, const char* section, int slot, int value) {
  IniFile ini(app.storage(), kSettingsFile);
  ini.write_real(section, "sel" + std::to_string(slot), value);
  save_settings(app, ini);
}

bool save_settings(App& app, IniFile& ini) {
  if (ini.close()) {
    app.settings_failure_told = false;
    return true;
  }
  // The flag lives in app, so it outlasts each call's IniFile: three failed writes in a row show
  // one message.
  if (!app.settings_failure_told) {
    app.settings_failure_told = true;
    app.pf.dialogs.message(app.lang == 2 ? "تعذر حفظ الإعدادات" : "The settings could not be saved");
  }
  return false;
}

}  // namespace mk
