// The audio side of the sampler: applies the frame loop's commands at the
// start of each block, renders the voices, sums them (mono voices apart, to
// both channels alike) and passes the sum through the master stage. Voices
// are allocated once; at most max_voices sound at once, one more steals the
// quietest (the oldest among equals), which fades out over the de-click
// ramp. Never allocates, locks or waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/command_queue.h"
#include "audio/limiter.h"
#include "audio/voice.h"

namespace mk {

struct MixerSettings {
  int rate = 48000;
  int max_voices = 64;
  int max_sounds = 4096;
  int ramp_frames = 144;
  MasterSettings master;
};

class Mixer {
 public:
  Mixer(const MixerSettings& settings, CommandQueue& commands, ReportQueue& reports);

  // Mixes `frames` stereo frames into `out` (overwritten).
  void mix(float* out, int frames);

  int64_t frames_mixed() const { return mixed_.load(std::memory_order_acquire); }
  int active_voices() const { return active_.load(std::memory_order_relaxed); }
  // Frames between a command and its sound at the output (the limiter's
  // look-ahead; 0 without the master stage).
  int latency() const { return limiter_ ? limiter_->latency() : 0; }

 private:
  void apply(const SamplerCommand& c);
  void start_voice(const SamplerCommand& c);
  Voice* free_voice();
  void end_voice(Voice& v);
  void ramp_out(Voice& v);
  void forget(SoundId id);
  // Ends the voices that read `old` and hands it back to the loader.
  void retire_now(const Sample* old);
  void retire_forgotten();
  bool in_use(const Sample* s) const;
  void advance_fades(int frames);

  MixerSettings settings_;
  CommandQueue& commands_;
  ReportQueue& reports_;
  std::unique_ptr<Limiter> limiter_;
  std::atomic<int64_t> mixed_{0};
  std::atomic<int> active_{0};

  std::vector<SoundSlot> slots_;
  std::vector<Voice> voices_;
  std::vector<float> gains_;       // per-frame gain of the voice being mixed
  std::vector<float> mono_;        // mono voices of the block being mixed
  std::vector<int> fading_;        // slots whose gain is moving
  size_t fading_count_ = 0;
  // Released samples that a voice ramping out still reads.
  std::vector<const Sample*> forgotten_;
  size_t forgotten_count_ = 0;
  int64_t order_ = 0;
};

}  // namespace mk
