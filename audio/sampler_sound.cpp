/*
 * Implements the frame-loop side of the sampler: operations update a mirror of the sound's state
 * and send commands to the mixer, whose reports come back through drain(). Samples move from the
 * loader through update() into owned_, while the mixer gets just a raw pointer; a replaced or
 * released sample stays in retiring_ until the mixer reports it back, and only then is it given up
 * for freeing. The mirrors have no lock, so the methods that touch them belong on one thread,
 * apart from the one that calls mix().
 */
#include "audio/sampler_sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/mixer.h"

namespace mk {

namespace {

constexpr double kMinPitch = 1.0 / 64;
constexpr double kMaxPitch = 16.0;

size_t report_capacity(const SamplerSettings& s) {
  // Every voice slot may end, retire and be stolen in one block.
  return static_cast<size_t>(std::max(1, s.max_voices) * 2 * 4 + 1024);
}

}  // namespace

struct SamplerSound::Mirror {
  double gain = 1;           // at anchor
  double target = 1;
  int64_t anchor = 0;        // frames_mixed() when the fade began
  int64_t fade = 0;          // frames
  double pitch = 1;
  int live = 0;              // instances not yet ended
  bool loaded = false;
  bool missing = false;
  bool loading = false;      // a load is on its way
  bool released = false;     // samples given back; they load again when needed
  bool keep = true;          // the app's wish (keep_loaded)
};

// The mixer gets references to both queues, so they are declared, and thus built, before it and
// outlive it.
SamplerSound::SamplerSound(const SamplerSettings& settings, SampleSource source)
    : settings_(settings),
      commands_(static_cast<size_t>(std::max(64, settings.queue_capacity))),
      reports_(report_capacity(settings)) {
  settings_.rate = std::max(1000, settings_.rate);
  settings_.max_voices = std::max(1, settings_.max_voices);
  settings_.max_sounds = std::max(1, settings_.max_sounds);
  MixerSettings ms;
  ms.rate = settings_.rate;
  ms.max_voices = settings_.max_voices;
  ms.max_sounds = settings_.max_sounds;
  // The default 3 ms at 48000 Hz gives 144 frames; a ramp is at least one frame long.
  ms.ramp_frames = std::max(1, static_cast<int>(std::lround(settings_.ramp_ms * settings_.rate / 1000)));
  ms.master = settings_.master;
  mixer_ = std::make_unique<Mixer>(ms, commands_, reports_);
  if (source) loader_ = std::make_unique<SampleLoader>(std::move(source), settings_.rate);
}

// Defined here because Mirror and Mixer are incomplete types in the header. loader_ is the last
// member, so its thread is joined first.
SamplerSound::~SamplerSound() = default;

int64_t SamplerSound::frames_mixed() const { return mixer_->frames_mixed(); }
int SamplerSound::active_voices() const { return mixer_->active_voices(); }
int SamplerSound::latency_frames() const { return mixer_->latency(); }
void SamplerSound::mix(float* out, int frames) { mixer_->mix(out, frames); }

SamplerSound::Mirror* SamplerSound::mirror(SoundId id) {
  if (id < 0 || id >= static_cast<SoundId>(mirrors_.size())) return nullptr;
  return &mirrors_[static_cast<size_t>(id)];
}

const SamplerSound::Mirror* SamplerSound::mirror(SoundId id) const {
  if (id < 0 || id >= static_cast<SoundId>(mirrors_.size())) return nullptr;
  return &mirrors_[static_cast<size_t>(id)];
}

void SamplerSound::send(const SamplerCommand& c) { commands_.send(c); }

// Without a loader the sample is freed right here, as the argument goes out of scope.
void SamplerSound::retire(std::unique_ptr<Sample> s) const {
  if (loader_) loader_->dispose(std::move(s));
}

// Ownership moves to retiring_ instead of ending here, since the mixer may still read the samples
// until it has handled kForget and reported back.
void SamplerSound::release_samples(SoundId id) const {
  Mirror& m = mirrors_[static_cast<size_t>(id)];
  auto& own = owned_[static_cast<size_t>(id)];
  if (!m.loaded || !own) return;  // a load on its way is dropped when it comes
  SamplerCommand c;
  c.type = SamplerCommand::kForget;
  c.sound = id;
  commands_.send(c);
  retiring_.push_back(std::move(own));
  m.loaded = false;
  m.released = true;
}

void SamplerSound::drain() const {
  commands_.flush();
  SamplerReport r;
  while (reports_.take(r)) {
    if (r.type == SamplerReport::kEnded) {
      // stop() and stop_all() forget their instances at once, so a late report for one of them is
      // not found and must not lower live again.
      auto it = instances_.find(r.instance);
      if (it == instances_.end()) continue;
      const SoundId id = it->second;
      instances_.erase(it);
      Mirror& m = mirrors_[static_cast<size_t>(id)];
      m.live = std::max(0, m.live - 1);
      if (m.live == 0 && !m.keep) release_samples(id);
    } else {
      auto it = std::find_if(retiring_.begin(), retiring_.end(),
                             [&](const auto& p) { return p.get() == r.sample; });
      if (it == retiring_.end()) continue;
      std::unique_ptr<Sample> gone = std::move(*it);
      retiring_.erase(it);
      retire(std::move(gone));
    }
  }
}

// Ids must arrive in rising order, as the resize would cut off entries above this one. An id at or
// beyond max_sounds still gets a mirror, but no samples.
void SamplerSound::on_new_sound(SoundId id) {
  mirrors_.resize(static_cast<size_t>(id) + 1);
  owned_.resize(static_cast<size_t>(id) + 1);
  if (id >= settings_.max_sounds) return;
  if (loader_) {
    request_load(id);
  } else {
    SamplerCommand c;
    c.type = SamplerCommand::kSample;
    c.sound = id;
    mirrors_[static_cast<size_t>(id)].missing = true;
    send(c);
  }
}

void SamplerSound::request_load(SoundId id) {
  Mirror* m = mirror(id);
  // The loading flag keeps a second play() of a released sound from queuing the same file twice.
  if (!loader_ || !m || m->loading) return;
  m->loading = true;
  loader_->request(id, name(id));
}

void SamplerSound::update() {
  drain();
  if (!loader_) return;
  std::vector<SampleLoader::Result> results;
  loader_->collect(results);
  for (auto& r : results) {
    Mirror* m = mirror(r.id);
    if (!m) continue;
    m->loading = false;
    if (r.sample && !m->keep && m->live == 0) {
      // Released while it loaded, and nothing waits for it.
      m->released = true;
      retire(std::move(r.sample));
      continue;
    }
    set_sample(r.id, r.sample ? std::move(*r.sample) : Sample{});
  }
  loader_->collected(static_cast<int>(results.size()));
}

// Waiting alone hands nothing over: update() collects the results and thereby lowers
// outstanding(). A negative timeout counts as 0.
bool SamplerSound::wait_loaded(int timeout_ms) {
  auto until = std::chrono::steady_clock::now() +
               std::chrono::milliseconds(std::max(0, timeout_ms));
  if (!loader_) return true;
  loader_->wait_done(until);
  update();
  return loader_->outstanding() == 0;
}

void SamplerSound::reload_missing() {
  update();
  for (SoundId id = 0; id < static_cast<SoundId>(mirrors_.size()); ++id) {
    Mirror& m = mirrors_[static_cast<size_t>(id)];
    if (m.missing && id < settings_.max_sounds) {
      m.missing = false;
      request_load(id);
    }
  }
}

bool SamplerSound::loaded(SoundId id) const {
  const_cast<SamplerSound*>(this)->update();
  const Mirror* m = mirror(id);
  return m && m->loaded;
}

size_t SamplerSound::sample_bytes() const {
  drain();
  size_t n = 0;
  for (const auto& s : owned_)
    if (s) n += s->bytes();
  for (const auto& s : retiring_) n += s->bytes();
  return n;
}

// An invalid sample, such as 5 values for 2 channels, leaves the slot empty, marks the sound
// missing and sends a null pointer.
void SamplerSound::set_sample(SoundId id, Sample sample) {
  drain();
  Mirror* m = mirror(id);
  if (!m || id >= settings_.max_sounds) return;
  bool valid = (sample.channels == 1 || sample.channels == 2) &&
               sample.frames() > 0 &&
               (sample.is_pcm16() ? sample.pcm16.size() : sample.data.size()) %
                       static_cast<size_t>(sample.channels) == 0;
  auto& own = owned_[static_cast<size_t>(id)];
  // The old sample is parked before its slot is refilled; assigning over it would free memory the
  // mixer may be reading.
  if (own) retiring_.push_back(std::move(own));
  if (valid) own = std::make_unique<Sample>(std::move(sample));
  m->loaded = valid;
  m->missing = !valid;
  m->released = false;
  SamplerCommand c;
  c.type = SamplerCommand::kSample;
  c.sound = id;
  c.sample = own.get();
  send(c);
}

// Turning keep off during playback only records the wish; drain() releases the samples when the
// last instance ends.
void SamplerSound::keep_loaded(SoundId id, bool keep) {
  drain();
  Mirror* m = mirror(id);
  if (!m || id >= settings_.max_sounds) return;
  m->keep = keep;
  if (!keep) {
    if (m->live == 0) release_samples(id);
  } else if (m->released) {
    request_load(id);
  }
}

InstanceId SamplerSound::play(SoundId id, bool loop) {
  update();
  Mirror* m = mirror(id);
  if (!m || id >= settings_.max_sounds) return kNoInstance;
  // A released sound loads again; the instance starts when it is back.
  if (m->released) request_load(id);
  InstanceId inst = next_instance_++;
  // Counted as live before the load returns, so update() keeps the arriving samples even when keep
  // is off.
  instances_.emplace(inst, id);
  ++m->live;
  SamplerCommand c;
  c.type = SamplerCommand::kPlay;
  c.sound = id;
  c.instance = inst;
  c.loop = loop;
  send(c);
  return inst;
}

// playing() turns false at once, though the mixer still ramps the sound out. The stop command is
// sent ahead of the release, so the voices are told to end before their samples are withdrawn.
void SamplerSound::stop(SoundId id) {
  drain();
  Mirror* m = mirror(id);
  if (!m) return;
  m->live = 0;
  for (auto it = instances_.begin(); it != instances_.end();) {
    if (it->second == id) it = instances_.erase(it);
    else ++it;
  }
  SamplerCommand c;
  c.type = SamplerCommand::kStop;
  c.sound = id;
  send(c);
  if (!m->keep && id < settings_.max_sounds) release_samples(id);
}

void SamplerSound::stop_all() {
  drain();
  for (auto& m : mirrors_) m.live = 0;
  instances_.clear();
  SamplerCommand c;
  c.type = SamplerCommand::kStopAll;
  send(c);
  for (SoundId id = 0; id < static_cast<SoundId>(mirrors_.size()) && id < settings_.max_sounds; ++id)
    if (!mirrors_[static_cast<size_t>(id)].keep) release_samples(id);
}

void SamplerSound::set_gain(SoundId id, double g, double fade_ms) {
  drain();
  Mirror* m = mirror(id);
  if (!m || !std::isfinite(g)) return;
  g = std::clamp(g, 0.0, 1.0);
  if (!std::isfinite(fade_ms) || fade_ms < 0) fade_ms = 0;
  int64_t frames = static_cast<int64_t>(std::llround(fade_ms * settings_.rate / 1000));
  // gain() must run before the other fields change, as it computes the present level from the old
  // fade: 12000 frames into a 48000-frame fade from 1 to 0, the new one starts at 0.75.
  m->gain = gain(id);
  m->target = g;
  m->anchor = frames_mixed();
  m->fade = frames;
  if (frames == 0) m->gain = g;
  SamplerCommand c;
  c.type = SamplerCommand::kGain;
  c.sound = id;
  c.value = g;
  c.frames = frames;
  send(c);
}

void SamplerSound::set_pitch(SoundId id, double ratio) {
  drain();
  Mirror* m = mirror(id);
  if (!m || !std::isfinite(ratio)) return;
  // The mirror keeps the ratio as given while the mixer gets the clamped one: after a request for
  // 20, pitch() returns 20 and the mixer is sent 16.
  m->pitch = ratio;
  SamplerCommand c;
  c.type = SamplerCommand::kPitch;
  c.sound = id;
  c.value = std::clamp(ratio, kMinPitch, kMaxPitch);
  send(c);
}

// A paused instance stays in instances_ and in the live count, so playing() still reports it.
void SamplerSound::pause(InstanceId instance) {
  drain();
  if (!instances_.count(instance)) return;
  SamplerCommand c;
  c.type = SamplerCommand::kPause;
  c.instance = instance;
  send(c);
}

void SamplerSound::resume(InstanceId instance) {
  drain();
  if (!instances_.count(instance)) return;
  SamplerCommand c;
  c.type = SamplerCommand::kResume;
  c.instance = instance;
  send(c);
}

bool SamplerSound::playing(SoundId id) const {
  drain();
  const Mirror* m = mirror(id);
  return m && m->live > 0;
}

// Until a block is mixed after the fade began, t is 0 and the starting level holds; halfway from
// 0.2 to 0.6 the result is 0.4.
double SamplerSound::gain(SoundId id) const {
  const Mirror* m = mirror(id);
  if (!m) return 0;
  if (m->fade <= 0) return m->target;
  int64_t t = frames_mixed() - m->anchor;
  if (t >= m->fade) return m->target;
  if (t <= 0) return m->gain;
  return m->gain + (m->target - m->gain) * static_cast<double>(t) /
                       static_cast<double>(m->fade);
}

double SamplerSound::pitch(SoundId id) const {
  const Mirror* m = mirror(id);
  return m ? m->pitch : 1.0;
}

}  // namespace mk
