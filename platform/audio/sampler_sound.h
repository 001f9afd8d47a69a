// The sampler engine: mk::Sound for a real audio output.
//
// Two sides, two threads:
// - the frame loop calls the mk::Sound operations, set_sample(), update();
//   they never wait for the audio thread: each becomes a command in a
//   lock-free queue, and the queries (playing, gain, pitch) answer from state
//   mirrored on this side.
// - the audio thread (or a test, offline) calls mix(); it applies the queued
//   commands at the start of each block, never allocates, locks or waits.
//
// Samples are loaded on a loader thread through a SampleSource (and converted
// to the output rate there) when a name gets its id, and handed to the mixer
// by the frame loop; an instance started before its sample is there begins
// when it arrives, one whose sample is missing ends silently at once.
//
// Mixing: float, stereo interleaved output. Each sound has a gain (set at
// once or faded linearly, per frame) and a pitch ratio played as the playback
// rate with 4-point cubic Hermite interpolation; a pitch change glides over
// one block so that it never clicks. Stop and pause use a short de-click
// ramp. At most max_voices instances sound at once; one more steals the
// quietest (the oldest among equals), which fades out over the ramp.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/sample.h"
#include "platform/audio/spsc_queue.h"
#include "platform/sound.h"

namespace mk {

struct SamplerSettings {
  int rate = 48000;            // output frames per second
  int max_voices = 64;         // instances sounding at once
  int max_sounds = 4096;       // ids beyond this are silent
  double ramp_ms = 3.0;        // de-click ramp of stop, steal, pause, resume
  int queue_capacity = 8192;   // commands in flight to the audio thread
};

// Loads the named sound's samples at `rate`; false when there is none. Runs
// on the loader thread, never in the audio callback.
using SampleSource =
    std::function<bool(const std::string& name, int rate, Sample* out)>;

class SampleLoader;

class SamplerSound : public Sound {
 public:
  explicit SamplerSound(const SamplerSettings& settings = {},
                        SampleSource source = {});
  ~SamplerSound() override;
  SamplerSound(const SamplerSound&) = delete;
  SamplerSound& operator=(const SamplerSound&) = delete;

  // mk::Sound, frame-loop side.
  InstanceId play(SoundId id, bool loop) override;
  void stop(SoundId id) override;
  void stop_all() override;
  void set_gain(SoundId id, double gain, double fade_ms) override;
  void set_pitch(SoundId id, double ratio) override;
  void pause(InstanceId instance) override;
  void resume(InstanceId instance) override;
  bool playing(SoundId id) const override;
  double gain(SoundId id) const override;
  double pitch(SoundId id) const override;

  // Frame-loop side. Gives a sound its samples now (replacing any it had:
  // its playing instances end). A sample with no frames makes it silent.
  void set_sample(SoundId id, Sample sample);
  // Hands finished loads to the mixer and takes back the mixer's reports.
  // Call once per frame; every other operation does it too.
  void update();
  // Blocks until every requested load has finished and was handed over, or
  // `timeout_ms` passed; true when none is left. For start-up and tests.
  bool wait_loaded(int timeout_ms);
  // Loads again every sound whose samples were missing (after the sound
  // bank was rendered, say).
  void reload_missing();
  // Whether the sound's samples are loaded and non-empty.
  bool loaded(SoundId id) const;

  // Audio side: mixes `frames` stereo frames into `out` (overwritten).
  void mix(float* out, int frames);

  // Frames mixed so far (any thread).
  int64_t frames_mixed() const {
    return mixed_.load(std::memory_order_acquire);
  }
  int rate() const { return settings_.rate; }
  int max_voices() const { return settings_.max_voices; }
  // Instances sounding in the last mixed block (ramping-out ones included).
  int active_voices() const { return active_.load(std::memory_order_relaxed); }

 protected:
  void on_new_sound(SoundId id) override;

 private:
  struct Command;
  struct Report;
  struct Voice;
  struct Slot;
  struct Mirror;

  // Frame side.
  void send(const Command& c);
  void flush() const;
  void drain() const;
  void request_load(SoundId id);
  Mirror* mirror(SoundId id);
  const Mirror* mirror(SoundId id) const;

  // Audio side.
  void apply(const Command& c);
  void start_voice(const Command& c);
  Voice* free_voice();
  void end_voice(Voice& v);
  void ramp_out(Voice& v);
  void render_voice(Voice& v, float* stereo, float* mono, int frames);
  void advance_fades(int frames);
  void post(const Report& r);

  SamplerSettings settings_;
  int ramp_frames_ = 1;

  // Shared queues.
  std::unique_ptr<SpscQueue<Command>> commands_;
  std::unique_ptr<SpscQueue<Report>> reports_;
  std::atomic<int64_t> mixed_{0};
  std::atomic<int> active_{0};

  // Frame side state (mutable: the const queries take in reports first).
  mutable std::deque<Command> backlog_;
  mutable std::vector<Mirror> mirrors_;
  mutable std::unordered_map<InstanceId, SoundId> instances_;
  mutable std::vector<std::unique_ptr<Sample>> owned_;  // by sound id
  mutable std::vector<std::unique_ptr<Sample>> retiring_;
  InstanceId next_instance_ = 1;
  std::unique_ptr<SampleLoader> loader_;

  // Audio side state, allocated once.
  std::vector<Slot> slots_;
  std::vector<Voice> voices_;
  std::vector<float> gains_;       // per-frame gain of the voice being mixed
  std::vector<float> mono_;        // mono voices of the block being mixed
  std::vector<int> fading_;        // slots whose gain is moving
  size_t fading_count_ = 0;
  std::vector<Report> unsent_;     // reports waiting for room in the queue
  size_t unsent_count_ = 0;
  int64_t order_ = 0;
};

}  // namespace mk
