// Renders a RenderJob's score with FluidSynth (offline, no audio driver).
#pragma once

#include <string>
#include <vector>

#include "tools/soundbank/render_job.h"

struct _fluid_synth_t;
struct _fluid_hashtable_t;

namespace mk {

constexpr const char* kGeneralMidiSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

class FluidRenderer {
 public:
  explicit FluidRenderer(int rate = 48000);
  ~FluidRenderer();
  FluidRenderer(const FluidRenderer&) = delete;
  FluidRenderer& operator=(const FluidRenderer&) = delete;

  // Loads the soundfont; false with a message when it cannot.
  bool load(const std::string& soundfont, std::string* error);

  // Renders `seconds` of the job's score into interleaved stereo, every
  // channel detuned by `detune_cents` (a tuning correction).
  bool render(const RenderJob& job, double seconds, double detune_cents,
              std::vector<float>* stereo);

  int rate() const { return rate_; }

 private:
  int rate_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  int sfont_ = -1;
};

}  // namespace mk
