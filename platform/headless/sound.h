// Headless sound: keeps the real state of every sound and instance (gain with
// fades in progress, pitch, looping, paused) against the headless clock, and
// logs every call. Makes no noise.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/gain_fade.h"
#include "platform/sound.h"

namespace mk::headless {

struct SoundCall {
  std::string op;  // play, stop, stop_all, gain, pitch, pause, resume
  std::string name;
  bool loop = false;
  double gain = 0;
  double fade_ms = 0;
  double pitch = 0;
  double time_ms = 0;
};

class HeadlessSound : public Sound {
 public:
  explicit HeadlessSound(const Clock& clock) : clock_(clock) {}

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

  // A sample length for a sound, so that its one-shot instances end by
  // themselves; without one they play until stopped.
  void set_length(const std::string& name, double ms);

  struct Instance {
    InstanceId id = kNoInstance;
    SoundId sound = kNoSound;
    bool loop = false;
    bool paused = false;
    double started_ms = 0;
  };
  // The instances playing now (finished one-shots are dropped first).
  std::vector<Instance> instances() const;

  const std::vector<SoundCall>& log() const { return log_; }
  // Moves the calls logged so far out of the log.
  std::vector<SoundCall> take_log();

 private:
  struct State {
    GainFade gain;
    double pitch = 1;
    double length_ms = -1;
  };
  State& state(SoundId id);
  const State* find_state(SoundId id) const;
  void drop_finished() const;
  void record(SoundCall call);

  const Clock& clock_;
  std::map<SoundId, State> states_;
  mutable std::vector<Instance> instances_;
  std::map<std::string, double> lengths_;
  std::vector<SoundCall> log_;
  InstanceId next_instance_ = 1;
};

}  // namespace mk::headless
