// Renders a RenderJob's score with FluidSynth (offline, no audio driver).
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "soundbank/render_job.h"

struct _fluid_synth_t;
struct _fluid_hashtable_t;
struct _fluid_sfont_t;

namespace mk {

// The General MIDI soundfonts the bank draws on (Debian's packages
// fluid-soundfont-gm, musescore-general-soundfont-lossless and
// timgm6mb-soundfont); FluidR3 is the default for what names none.
constexpr const char* kGeneralMidiSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* kMuseScoreSoundfont = "/usr/share/sounds/sf2/MuseScore_General_Full.sf2";
constexpr const char* kTimGm6mbSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Renders job after job, each on a synthesizer of its own: a render depends
// on its job and detuning alone, never on what was rendered before it (a
// reused synthesizer carries its voices' filter states, its reverb's tails
// and modulation and its block position from one note to the next, and the
// same job comes out different after a different one). The soundfonts are
// loaded once, into a synthesizer that never plays, and lent to each new
// one.
class FluidRenderer {
 public:
  explicit FluidRenderer(int rate = 48000);
  ~FluidRenderer();
  FluidRenderer(const FluidRenderer&) = delete;
  FluidRenderer& operator=(const FluidRenderer&) = delete;

  // Loads the default soundfont; false with a message when it cannot.
  bool load(const std::string& soundfont, std::string* error);

  // Renders `seconds` of the job's score into interleaved stereo, every
  // channel detuned by `detune_cents` (a tuning correction), from the job's
  // own soundfont (loaded on first use) or the default one. A ring-out
  // render stops early, once the last note has died away 70 dB under its
  // loudest.
  bool render(const RenderJob& job, double seconds, double detune_cents,
              std::vector<float>* stereo, std::string* error = nullptr);

  int rate() const { return rate_; }

 private:
  // The loaded soundfont of a file; nullptr when it cannot be loaded.
  _fluid_sfont_t* font_of(const std::string& file);
  void keep_loaded(_fluid_sfont_t* font, int bank, int program);

  int rate_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* library_ = nullptr;    // holds the soundfonts
  _fluid_sfont_t* default_ = nullptr;
  std::map<std::string, _fluid_sfont_t*> fonts_;  // the loaded soundfonts by file name
  _fluid_hashtable_t* library_settings_ = nullptr;
  std::set<std::tuple<_fluid_sfont_t*, int, int>> held_;  // presets the library holds
};

// The FluidSynth library's version ("2.3.1"): a new one may render
// differently.
std::string synthesizer_version();

}  // namespace mk
