// maqamkeys --export SONG OUT: a song file written as a WAV recording or a
// Standard MIDI File, with progress on the terminal; the sound bank is
// rendered first when it is not yet there.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "apps/desktop/options.h"
#include "export/song_export.h"

namespace mk::desktop {

// The export settings of the desktop's folders (storage, cache, assets).
ExportSettings desktop_export_settings(const std::filesystem::path& storage, const std::filesystem::path& cache,
                                       const std::filesystem::path& assets, int base_note);

// Returns the exit code: 0, or 1 with the reason on `err`.
int run_export(const Options& o, const ExportSettings& settings, const std::filesystem::path& cache,
               std::ostream& out, std::ostream& err);

}  // namespace mk::desktop
