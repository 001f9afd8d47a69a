/*
 * Shares a stored file by copying it into the user's pictures, music or documents folder. share()
 * resolves the path in the storage, picks the kind from the MIME type, asks user_dir() for the
 * folder and looks for an unused name. Only a finished copy updates the last path and calls the
 * notifier.
 */
#include "platform/sdl/share.h"

#include <cstdlib>
#include <fstream>

namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable reads as empty, since a string cannot be built from null.
  return v ? v : "";
}

}  // namespace

fs::path user_dir(const std::string& kind) {
  fs::path home = env("HOME");
  fs::path config = env("XDG_CONFIG_HOME");
  if (config.empty() || !config.is_absolute()) config = home / ".config";
  // Lines like: XDG_PICTURES_DIR="$HOME/Pictures"
  std::ifstream in(config / "user-dirs.dirs");
  std::string line, key = "XDG_" + kind + "_DIR=";
  // If the file is missing the loop never runs and the fixed folder names below apply.
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // $HOME is five characters: with /home/u as home, $HOME/Pictures becomes /home/u/Pictures.
    if (v.rfind("$HOME", 0) == 0) v = home.string() + v.substr(5);
    fs::path p = v;
    // An entry that names the home folder itself is passed over, as is a relative one, and the
    // search goes on.
    if (p.is_absolute() && p != home) return p;
  }
  static const struct {
    const char* kind;
    const char* folder;
  } fallback[] = {{"PICTURES", "Pictures"}, {"MUSIC", "Music"}, {"DOCUMENTS", "Documents"}};
  for (const auto& f : fallback)
    if (kind == f.kind) return home / f.folder;
  return home;
}

bool SdlShare::share(const std::string& path, const std::string&, const std::string&,
                     const std::string& mime_type) {
  auto from = storage_.resolve(path);
  std::error_code ec;
  if (!from || !fs::is_regular_file(*from, ec)) return false;
  std::string kind = mime_type.rfind("image/", 0) == 0   ? "PICTURES"
                     : mime_type.rfind("audio/", 0) == 0 ? "MUSIC"
                                                         : "DOCUMENTS";
  fs::path dir = user_dir(kind);
  // An error here is not checked on its own: without the folder the copy below fails and share()
  // returns false.
  fs::create_directories(dir, ec);
  fs::path stem = from->stem(), ext = from->extension();
  fs::path to = dir / from->filename();
  // If song.wav is taken, song (2).wav is tried, then song (3).wav, up to 9999.
  for (int n = 2; fs::exists(to, ec) && n < 10000; ++n)
    to = dir / (stem.string() + " (" + std::to_string(n) + ")" + ext.string());
  // Without an overwrite option the copy fails on an existing target, even one that appeared after
  // the search.
  if (!fs::copy_file(*from, to, fs::copy_options::none, ec) || ec) return false;
  last_ = to;
  if (notify_) notify_(to.string());
  return true;
}

}  // namespace mk::sdl
