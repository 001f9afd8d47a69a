// Where the desktop app keeps and finds its files, after the XDG base
// directory rules: storage in the user's data folder, the settings file in
// the user's config folder, the shipped files beside the installed program
// or in the build's asset folder.
#pragma once

#include <filesystem>
#include <string>

namespace mk::desktop {

// $XDG_DATA_HOME/maqamkeys, or ~/.local/share/maqamkeys.
std::filesystem::path default_storage_dir();
// $XDG_CONFIG_HOME/maqamkeys/settings.ini, or ~/.config/maqamkeys/settings.ini.
std::filesystem::path default_settings_file();
// $XDG_CACHE_HOME/maqamkeys/sounds, or ~/.cache/maqamkeys/sounds: the
// rendered sound bank.
std::filesystem::path default_bank_cache();
// $XDG_MUSIC_DIR/maqamkeys, or ~/Music/maqamkeys: where songs are exported.
std::filesystem::path default_export_dir();
// <prefix>/share/maqamkeys/assets when the program runs from <prefix>/bin
// and that folder exists, else the build's asset folder.
std::filesystem::path default_assets_dir();

}  // namespace mk::desktop
