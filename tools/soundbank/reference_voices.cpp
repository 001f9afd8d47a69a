/*
 * Lists the sampled voices and installed soundfonts used for comparison, and renders single notes
 * of them as mono audio. The font lists check the disk on each call, while the voice tables are
 * built once and shared. A caller pairs a font with a voice and gets back a note of fixed length,
 * whatever its onset delay.
 */
#include "tools/soundbank/reference_voices.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "soundbank/sound_shaping.h"

namespace mk {

const std::vector<ReferenceVoice>& bowed_references() {
  static const std::vector<ReferenceVoice> voices = {
      {"violin", 40}, {"viola", 41}, {"cello", 42}, {"fiddle", 110}};
  return voices;
}

const std::vector<ReferenceVoice>& plucked_references() {
  static const std::vector<ReferenceVoice> voices = {
      {"harp", 46},      {"koto", 107},     {"sitar", 104},        {"banjo", 105},
      {"shamisen", 106}, {"dulcimer", 15}, {"nylon guitar", 24}, {"steel guitar", 25}};
  return voices;
}

std::vector<ReferenceFont> reference_fonts() {
  std::vector<ReferenceFont> fonts;
  // With an error code, a path that cannot be checked counts as not installed instead of throwing.
  std::error_code ec;
  for (const ReferenceFont& f : {ReferenceFont{kGeneralMidiSoundfont, "FluidR3"},
                                 ReferenceFont{kMuseScoreSoundfont, "MuseScore"},
                                 ReferenceFont{kTimGm6mbSoundfont, "TimGM6mb"}})
    if (std::filesystem::is_regular_file(f.file, ec)) fonts.push_back(f);
  return fonts;
}

std::vector<ReferenceFont> recorded_fonts() {
  std::vector<ReferenceFont> fonts = reference_fonts();
  fonts.erase(std::remove_if(fonts.begin(), fonts.end(),
                             [](const ReferenceFont& f) { return std::string(f.file) == kTimGm6mbSoundfont; }),
              fonts.end());
  return fonts;
}

std::vector<float> render_reference(FluidRenderer& renderer, const ReferenceFont& font,
                                    const ReferenceVoice& voice, int note, bool held,
                                    double seconds) {
  RenderJob job;
  job.programs[0] = voice.program;
  job.soundfont = font.file;
  job.shape = held ? Shape::kSustain : Shape::kRingOut;
  job.notes.push_back({0, seconds, 0, note, 100});
  std::vector<float> stereo;
  // The extra 0.2 s makes up for the lead-in trimmed below.
  if (!renderer.render(job, seconds + 0.2, 0, &stereo)) return {};
  std::vector<float> mono = mono_mix(stereo, 2);
  // Keeps one millisecond before the onset, 48 frames at 48 kHz, or less when the note starts
  // sooner.
  const int64_t start = std::max<int64_t>(0, onset_frame(mono) - renderer.rate() / 1000);
  mono.erase(mono.begin(), mono.begin() + start);
  // Cuts or pads with silence to the exact length: 2.5 s at 48 kHz is 120000 frames.
  mono.resize(static_cast<size_t>(seconds * renderer.rate()), 0.0f);
  return mono;
}

}  // namespace mk
