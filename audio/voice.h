// One playing instance of a sound (a voice) and the per-sound state it reads
// (its slot: samples, gain and fade, pitch), and the rendering of a voice's
// block: the per-frame gain (the sound's fade times the voice's de-click
// envelope), the loop, the rate gliding to the sound's pitch. Audio side.
#pragma once

#include <cmath>
#include <cstdint>

#include "audio/resampler.h"
#include "audio/sample.h"
#include "platform/sound.h"

namespace mk {

// A sound as the mixer keeps it.
struct SoundSlot {
  const Sample* sample = nullptr;
  bool known = false;        // samples given (or known to be missing)
  bool fading = false;
  float gain = 1;
  float target = 1;
  double step = 0;
  int64_t left = 0;          // frames of fade still to go
  double pitch = 1;
};

struct Voice {
  enum State : uint8_t {
    kFree, kPending, kPlaying, kPausing, kPaused, kStopping
  };
  State state = kFree;
  bool loop = false;
  bool looped = false;       // has wrapped at least once
  bool own_gain = false;     // ramping out: the sound's gain no longer applies
  SoundId sound = kNoSound;
  InstanceId instance = kNoInstance;
  const Sample* sample = nullptr;
  int64_t pos = 0;           // in frames of the sample, 32.32 fixed point
  int64_t step = resampler::kOne;  // frames per output frame, 32.32

  float env = 1;             // de-click envelope
  float env_step = 0;
  float env_target = 1;      // where the envelope's ramp ends
  int env_left = 0;
  int64_t order = 0;         // start order, for stealing the oldest
};

inline int64_t fixed_rate(double ratio) {
  return static_cast<int64_t>(std::llround(ratio * static_cast<double>(resampler::kOne)));
}

// Mixes `n` frames of `v` into `out` (stereo, interleaved) or, for a mono
// sample, into `mono`; `gains` is scratch room for n values. False when the
// voice has ended: it ran off its sample's end, its stop ramp is over, or
// its sound has no samples. A pending voice starts once its slot knows its
// samples.
bool render_voice(Voice& v, const SoundSlot& slot, float* gains, float* out, float* mono, int n);

}  // namespace mk
