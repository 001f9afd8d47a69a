// The sampler engine: mk::Sound for a real audio output.
//
// Two sides, two threads:
// - the frame loop calls the mk::Sound operations, set_sample(), update();
//   they never wait for the audio thread: each becomes a command in a
//   lock-free queue (audio/command_queue.h), and the queries (playing, gain,
//   pitch) answer from state mirrored on this side.
// - the audio thread (or a test, offline) calls mix(): the mixer
//   (audio/mixer.h) applies the queued commands at the start of each block,
//   renders the voices (audio/voice.h, audio/resampler.h) and passes their
//   sum through the master gain and the limiter (audio/limiter.h); it never
//   allocates, locks or waits.
//
// Samples are loaded on a loader thread (audio/sample_loader.h) through a
// SampleSource, converted to the output rate there and kept as the file
// holds them (16-bit files as 16-bit values), when a name gets its id, and
// handed to the mixer by the frame loop; an instance started before its
// sample is there begins when it arrives, one whose sample is missing ends
// silently at once. A sound the app will not start soon (keep_loaded false)
// gives its samples back once no instance plays it.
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
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/command_queue.h"
#include "audio/output_levels.h"
#include "audio/sample.h"
#include "audio/sample_loader.h"
#include "platform/audio_source.h"
#include "platform/sound.h"

namespace mk {

class Mixer;

struct SamplerSettings {
  int rate = 48000;            // output frames per second
  int max_voices = 64;         // instances sounding at once
  int max_sounds = 4096;       // ids beyond this are silent
  double ramp_ms = 3.0;        // de-click ramp of stop, steal, pause, resume
  int queue_capacity = 8192;   // commands in flight to the audio thread
  MasterSettings master;       // master gain and limiter
};

class SamplerSound : public Sound, public AudioSource {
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
  void keep_loaded(SoundId id, bool keep) override;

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
  // Bytes of sample data the engine holds (those given back to it and not
  // yet freed included).
  size_t sample_bytes() const;

  // Audio side: mixes `frames` stereo frames into `out` (overwritten).
  void mix(float* out, int frames) override;

  // Frames mixed so far (any thread).
  int64_t frames_mixed() const;
  int rate() const override { return settings_.rate; }
  int max_voices() const { return settings_.max_voices; }
  // Instances sounding in the last mixed block (ramping-out ones included).
  int active_voices() const;
  // Frames from a command to its sound at the output: the limiter's
  // look-ahead.
  int latency_frames() const;

 protected:
  void on_new_sound(SoundId id) override;

 private:
  struct Mirror;

  void send(const SamplerCommand& c);
  void drain() const;
  void request_load(SoundId id);
  void release_samples(SoundId id) const;
  void retire(std::unique_ptr<Sample> s) const;
  Mirror* mirror(SoundId id);
  const Mirror* mirror(SoundId id) const;

  SamplerSettings settings_;
  mutable CommandQueue commands_;
  mutable ReportQueue reports_;
  std::unique_ptr<Mixer> mixer_;

  // Frame side state (mutable: the const queries take in reports first).
  mutable std::vector<Mirror> mirrors_;
  mutable std::unordered_map<InstanceId, SoundId> instances_;
  mutable std::vector<std::unique_ptr<Sample>> owned_;  // by sound id
  mutable std::vector<std::unique_ptr<Sample>> retiring_;
  InstanceId next_instance_ = 1;
  std::unique_ptr<SampleLoader> loader_;
};

}  // namespace mk
