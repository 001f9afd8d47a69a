// maqamkeys --export SONG OUT: a song file written as a WAV recording or a
// Standard MIDI File, with progress on the terminal; the sound bank is
// rendered first when it is not yet there.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "apps/desktop/options.h"
#include "export/song_export.h"

namespace mk::desktop {

// A progress line on a terminal: "\rWHAT: N%" whenever the percentage
// changes; end() closes the line when anything was shown.
class ProgressLine {
 public:
  ProgressLine(std::ostream& out, std::string what) : out_(out), what_(std::move(what)) {}
  void operator()(double fraction);
  void end();

 private:
  std::ostream& out_;
  std::string what_;
  int shown_ = -1;
};

// The export settings of the desktop's folders (storage, cache, assets).
ExportSettings desktop_export_settings(const std::filesystem::path& storage, const std::filesystem::path& cache,
                                       const std::filesystem::path& assets, int base_note);

// Returns the exit code: 0, or 1 with the reason on `err`.
int run_export(const Options& o, const ExportSettings& settings, const std::filesystem::path& cache,
               std::ostream& out, std::ostream& err);

}  // namespace mk::desktop
