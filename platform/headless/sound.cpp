/*
 * Simulates playback by bookkeeping alone. play() adds an instance, and the instance stays in
 * instances_ until it is stopped or its sound's length has run out. No timer ends it: play(),
 * playing() and instances() first call drop_finished(), which compares the clock with the start
 * time. Gain, pitch and length belong to the sound, not to the instance, and are shared by
 * everything playing it.
 */
#include "platform/headless/sound.h"

#include <algorithm>

namespace mk::headless {

// Creates the state on first use and picks up a length that set_length() stored under the name
// earlier. References into a std::map stay valid when other sounds are added.
HeadlessSound::State& HeadlessSound::state(SoundId id) {
  auto it = states_.find(id);
  if (it != states_.end()) return it->second;
  State s;
  if (auto l = lengths_.find(name(id)); l != lengths_.end()) s.length_ms = l->second;
  return states_.emplace(id, s).first->second;
}

const HeadlessSound::State* HeadlessSound::find_state(SoundId id) const {
  auto it = states_.find(id);
  return it == states_.end() ? nullptr : &it->second;
}


void HeadlessSound::drop_finished() const {
  double now = clock_.now_ms();
  std::erase_if(instances_, [&](const Instance& in) {
    if (in.loop || in.paused) return false;
    const State* s = find_state(in.sound);
    // Pitch shortens the playing time: 1000 ms at pitch 2 ends after 500 ms. A negative length
    // means none was set, so the instance stays. The lower bound keeps a pitch of 0 from dividing
    // by zero.
    return s && s->length_ms >= 0 && now - in.started_ms >= s->length_ms / std::max(s->pitch, 1e-6);
  });
}

// Stamps the time itself, so callers leave time_ms out.
void HeadlessSound::record(SoundCall call) {
  call.time_ms = clock_.now_ms();
  log_.push_back(std::move(call));
}

InstanceId HeadlessSound::play(SoundId id, bool loop) {
  // An id out of range starts nothing and leaves no entry in the log.
  if (id < 0 || id >= sound_count()) return kNoInstance;
  drop_finished();
  State& s = state(id);
  Instance in{next_instance_++, id, loop, false, clock_.now_ms()};
  instances_.push_back(in);
  // Logs the gain at this moment, which during a fade lies between its two ends.
  record({"play", name(id), loop, s.gain.at(clock_.now_ms()), 0, s.pitch});
  return in.id;
}

void HeadlessSound::stop(SoundId id) {
  if (id < 0 || id >= sound_count()) return;
  std::erase_if(instances_, [&](const Instance& in) { return in.sound == id; });
  // Logged even when no instance was playing.
  record({"stop", name(id)});
}

void HeadlessSound::stop_all() {
  instances_.clear();
  record({"stop_all", ""});
}

void HeadlessSound::set_gain(SoundId id, double gain, double fade_ms) {
  if (id < 0 || id >= sound_count()) return;
  gain = std::clamp(gain, 0.0, 1.0);
  State& s = state(id);
  double now = clock_.now_ms();
  s.gain.set(gain, fade_ms, now);
  // Logs the target gain after clamping, not the gain the fade has reached.
  record({"gain", name(id), false, gain, std::max(0.0, fade_ms), s.pitch});
}

void HeadlessSound::set_pitch(SoundId id, double ratio) {
  if (id < 0 || id >= sound_count()) return;
  State& s = state(id);
  s.pitch = ratio;
  record({"pitch", name(id), false, s.gain.at(clock_.now_ms()), 0, ratio});
}

void HeadlessSound::pause(InstanceId instance) {
  for (auto& in : instances_)
    if (in.id == instance) {
      in.paused = true;
      record({"pause", name(in.sound)});
    }
}

void HeadlessSound::resume(InstanceId instance) {
  for (auto& in : instances_)
    if (in.id == instance) {
      in.paused = false;
      record({"resume", name(in.sound)});
    }
}

bool HeadlessSound::playing(SoundId id) const {
  drop_finished();
  return std::any_of(instances_.begin(), instances_.end(),
                     [&](const Instance& in) { return in.sound == id; });
}

double HeadlessSound::gain(SoundId id) const {
  // A query adds no state: a sound not touched yet reads as 1.
  const State* s = find_state(id);
  return s ? s->gain.at(clock_.now_ms()) : 1.0;
}

double HeadlessSound::pitch(SoundId id) const {
  const State* s = find_state(id);
  return s ? s->pitch : 1.0;
}

void HeadlessSound::set_length(const std::string& sound_name, double ms) {
  // Kept by name as well, so a sound whose state is created later still gets the length through
  // state().
  lengths_[sound_name] = ms;
  for (SoundId id = 0; id < sound_count(); ++id)
    if (name(id) == sound_name) state(id).length_ms = ms;
}

std::vector<HeadlessSound::Instance> HeadlessSound::instances() const {
  drop_finished();
  return instances_;
}

std::vector<SoundCall> HeadlessSound::take_log() {
  std::vector<SoundCall> out;
  out.swap(log_);
  return out;
}

}  // namespace mk::headless
