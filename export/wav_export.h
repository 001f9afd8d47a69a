// A song rendered offline to a WAV file through the same sampler and mixer
// as the desktop output, with the player's rules at 100 %: both voices, the
// release time, the tuning, the rhythm at its offset, volume and speed, and
// the performance's end (held notes fade, the rhythm stops, plucked notes
// ring out). The clock advances by samples: every note starts at its
// recorded time to the sample. The master gain and the limiter are the live
// output's; a file whose true peak would still be above the ceiling is
// scaled down to it.
//
// The file ends when the performance has fallen silent: after its last
// event's ring-out, or at its stored length when the rhythm or a held
// sustained note sounds until then; never after two hours. Before a byte is
// written the free space is checked for the most the file can take, and
// the temporary files of exports that died in this folder are removed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/output_levels.h"

namespace mk {

struct WavExportSettings {
  int rate = 48000;
  MasterSettings master;  // the live output's
  // Where the sounds are found, first folder first (the user's own sounds,
  // the sound bank, the shipped sounds).
  std::vector<std::string> sound_folders;
  std::filesystem::path app_files;
  // How long loading the sounds may take before the export gives up.
  int load_timeout_ms = 60000;
};

// The longest ring-out after the performance ends before the file is cut:
// the longest release fade (1500 ms) and the longest plucked sample fit.
inline constexpr double kMaxTailMs = 12000;

// Renders `song` into `out` (48 kHz, 32-bit float, stereo, in a
// WAVE_FORMAT_EXTENSIBLE format chunk), written whole or not at all.
// `progress` (0..1) is told now and then. False with a message for the user
// in `error`.
bool export_wav(const std::filesystem::path& song, const std::filesystem::path& out,
                const WavExportSettings& settings, std::string& error,
                const std::function<void(double)>& progress = {});

}  // namespace mk
