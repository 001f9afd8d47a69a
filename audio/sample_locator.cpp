/*
 * Maps a sound name to a WAV file in an ordered folder list and loads it. Both find() and load()
 * reject names that could point elsewhere before touching the disk, then try the folders in order;
 * only load() goes on to the next folder when a file exists but fails to load.
 */
#include "audio/sample_locator.h"

#include <cstdio>
#include <filesystem>

#include "audio/sample_file.h"

namespace mk {

namespace {

// An absolute name would replace the folder when the paths are joined. Two dots are refused
// anywhere, so "a..b" finds nothing either.
bool safe_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return name.find("..") == std::string::npos;
}

}  // namespace

std::string SampleLocator::find(const std::string& name) const {
  if (!safe_name(name)) return "";
  std::error_code ec;
  for (const auto& folder : folders_) {
    auto path = std::filesystem::path(folder) / (name + ".wav");
    if (std::filesystem::is_regular_file(path, ec)) return path.string();
  }
  return "";
}

bool SampleLocator::load(const std::string& name, int rate, Sample* out) const {
  if (!safe_name(name)) return false;
  std::error_code ec;
  for (const auto& folder : folders_) {
    auto path = std::filesystem::path(folder) / (name + ".wav");
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::string error;
    if (load_sample_file(path.string(), rate, out, &error, kMaxKeySoundSeconds, SampleWidth::source))
      return true;
    // The next folder's (the rendered) sound plays instead.
    std::fprintf(stderr, "maqamkeys: sound file skipped: %s\n", error.c_str());
  }
  return false;
}

SampleSource SampleLocator::source() const {
  // The returned function owns its list, so it may outlive this locator.
  SampleLocator copy = *this;
  return [copy](const std::string& name, int rate, Sample* out) {
    return copy.load(name, rate, out);
  };
}

}  // namespace mk
