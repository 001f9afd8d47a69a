/*
 * Joins an app subfolder to a base folder taken from the environment, and looks for the shipped
 * assets relative to the running executable. Nothing here creates a folder or file.
 */
#include "apps/desktop/paths.h"

#include <unistd.h>

#include <cstdlib>

namespace mk::desktop {

namespace fs = std::filesystem;

namespace {

// An XDG folder variable: used only when it holds an absolute path.
fs::path xdg(const char* var, const char* fallback_under_home) {
  const char* v = std::getenv(var);
  // The XDG rules call a relative path invalid, so it is passed over just like an unset or empty
  // variable.
  if (v && *v && fs::path(v).is_absolute()) return v;
  const char* home = std::getenv("HOME");
  fs::path h = home && *home ? fs::path(home) : fs::temp_directory_path();
  return h / fallback_under_home;
}

fs::path program_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An empty path makes default_assets_dir skip the installed layout.
  return ec ? fs::path() : exe.parent_path();
}

}  // namespace

fs::path default_storage_dir() { return xdg("XDG_DATA_HOME", ".local/share") / "maqamkeys"; }

fs::path default_settings_file() {
  return xdg("XDG_CONFIG_HOME", ".config") / "maqamkeys" / "settings.ini";
}

fs::path default_bank_cache() { return xdg("XDG_CACHE_HOME", ".cache") / "maqamkeys" / "sounds"; }

fs::path default_export_dir() { return xdg("XDG_MUSIC_DIR", "Music") / "maqamkeys"; }

fs::path default_assets_dir() {
  std::error_code ec;
  fs::path dir = program_dir();
  // For a program in /usr/bin the folder tried is /usr/share/maqamkeys/assets.
  if (!dir.empty() && dir.filename() == "bin") {
    fs::path installed = dir.parent_path() / "share" / "maqamkeys" / "assets";
    if (fs::is_directory(installed, ec)) return installed;
  }
#ifdef MAQAMKEYS_ASSET_DIR
  return MAQAMKEYS_ASSET_DIR;
#else
  return dir / "assets";
#endif
}

}  // namespace mk::desktop
