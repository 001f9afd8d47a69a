// A song rendered offline to a WAV file through the same sampler and mixer
// as the desktop output, with the player's rules at 100 %: both voices, the
// release time, the tuning, the rhythm at its offset, volume and speed, and
// the performance's end (held notes fade, the rhythm stops, plucked notes
// ring out). The clock advances by samples: every note starts at its
// recorded time to the sample.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mk {

struct WavExportSettings {
  int rate = 48000;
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

// Renders `song` into `out` (48 kHz, 32-bit float, stereo), written whole or
// not at all. `progress` (0..1) is told now and then. False with a message
// for the user in `error`.
bool export_wav(const std::filesystem::path& song, const std::filesystem::path& out,
                const WavExportSettings& settings, std::string& error,
                const std::function<void(double)>& progress = {});

}  // namespace mk
