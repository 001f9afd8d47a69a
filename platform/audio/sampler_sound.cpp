/*
 * Plays sounds by name through a software mixer split in two sides that share no locks. The frame
 * side turns calls into commands on one queue; the audio side applies them at the start of each
 * mix, renders the voices block by block and reports ended instances and released samples on a
 * second queue. Mirrors let the frame side answer questions about gain and playing without reading
 * mixer state. A loader thread fetches samples, which update() hands to the mixer; the frame side
 * owns them and frees one only after the mixer has reported it retired.
 */
#include "platform/audio/sampler_sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace mk {

namespace {

constexpr int kBlock = 256;          // frames mixed per inner pass
// set_pitch clamps to this range. The lower bound keeps every step above zero, which render_voice
// relies on when it divides by the largest step.
constexpr double kMinPitch = 1.0 / 64;
constexpr double kMaxPitch = 16.0;
constexpr int64_t kOne = int64_t{1} << 32;  // 1.0 in 32.32 fixed point
constexpr float kFrac = 1.0f / 4294967296.0f;

// The high 32 bits hold whole frames, the low 32 the fraction: 1.5 becomes 6442450944.
inline int64_t fixed(double ratio) { return static_cast<int64_t>(std::llround(ratio * kOne)); }

// 4-point cubic Hermite (Catmull-Rom) through x0..x1 at t in [0, 1).
inline float hermite(float xm1, float x0, float x1, float x2, float t) {
  // The curve passes through x0 at t = 0 and x1 at t = 1, with slope (x1 - xm1) / 2 at x0. For the
  // taps 0, 1, 2, 3 at t = 0.5, c1 is 1, c2 and c3 are 0, and the result is 1.5.
  float c1 = 0.5f * (x1 - xm1);
  float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
  float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
  return ((c3 * t + c2) * t + c1) * t + x0;
}

// Mixes k frames of a mono sample into `mono`, reading x[idx-1 .. idx+2]
// for every frame without bounds checks (the caller made sure they hold).
void mono_run(const float* d, int64_t& pos, int64_t& step, int64_t dstep,
              const float* g, float* mono, int k) {
  int i = 0;
#if defined(__SSE2__)
  // Four frames at a time: each frame's four taps are one unaligned load;
  // a transpose turns them into tap vectors.
  const __m128 half = _mm_set1_ps(0.5f), one_half = _mm_set1_ps(1.5f);
  const __m128 two = _mm_set1_ps(2.0f), two_half = _mm_set1_ps(2.5f);
  const __m128 frac = _mm_set1_ps(1.0f / 16777216.0f);
  for (; i + 4 <= k; i += 4) {
    // Unrolls four turns of the scalar loop, in which the step itself grows by dstep each frame.
    // From pos 0, step 10, dstep 1 the positions are 0, 10, 21, 33; the next is 46 with step 14.
    int64_t p0 = pos, p1 = p0 + step, p2 = p1 + step + dstep, p3 = p2 + step + 2 * dstep;
    pos = p3 + step + 3 * dstep;
    step += 4 * dstep;
    __m128 a = _mm_loadu_ps(d + (p0 >> 32) - 1);
    __m128 b = _mm_loadu_ps(d + (p1 >> 32) - 1);
    __m128 c = _mm_loadu_ps(d + (p2 >> 32) - 1);
    __m128 e = _mm_loadu_ps(d + (p3 >> 32) - 1);
    _MM_TRANSPOSE4_PS(a, b, c, e);  // a = x[-1], b = x[0], c = x[1], e = x[2]
    // The conversion to float takes signed integers, so the fraction is first cut to its top 24
    // bits: the value cannot turn negative and fits a float exactly. This is why frac is 1 / 2^24
    // and not kFrac.
    __m128i fi = _mm_set_epi32(static_cast<int>(static_cast<uint32_t>(p3) >> 8),
                               static_cast<int>(static_cast<uint32_t>(p2) >> 8),
                               static_cast<int>(static_cast<uint32_t>(p1) >> 8),
                               static_cast<int>(static_cast<uint32_t>(p0) >> 8));
    __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(fi), frac);
    __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(c, a));
    __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(a, _mm_mul_ps(two_half, b)), _mm_mul_ps(two, c)),
                           _mm_mul_ps(half, e));
    __m128 c3 = _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(e, a)), _mm_mul_ps(one_half, _mm_sub_ps(b, c)));
    __m128 y = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, t), c2), t), c1), t), b);
    _mm_storeu_ps(mono + i, _mm_add_ps(_mm_loadu_ps(mono + i), _mm_mul_ps(y, _mm_loadu_ps(g + i))));
  }
#endif
  // Takes the one to three frames left over by the vector loop, or the whole run where SSE2 is not
  // available.
  for (; i < k; ++i) {
    const float* p = d + (pos >> 32) - 1;
    float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFrac;
    mono[i] += hermite(p[0], p[1], p[2], p[3], t) * g[i];
    pos += step;
    step += dstep;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Loader thread: turns names into samples off the frame loop.

class SampleLoader {
 public:
  struct Result {
    SoundId id;
    std::unique_ptr<Sample> sample;  // null when missing
  };

  SampleLoader(SampleSource source, int rate)
      : source_(std::move(source)), rate_(rate) {}

  // Jobs still queued are dropped, but a load already running is waited for, because the thread
  // uses this object's members.
  ~SampleLoader() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void request(SoundId id, std::string name) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back({id, std::move(name)});
      ++outstanding_;
      // The thread starts with the first request, so a loader without work has none.
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
  }

  void collect(std::vector<Result>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& r : done_) out.push_back(std::move(r));
    done_.clear();
  }

  // Jobs requested and not yet collected.
  int outstanding() {
    // A job counts from its request until collected() is called, that is, until its sample has
    // been given to the mixer and not merely read.
    std::lock_guard<std::mutex> lock(mutex_);
    return outstanding_;
  }

  void collected(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    outstanding_ -= n;
  }

  bool wait_done(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty job list is not enough: the job taken last may still be loading, which busy_ shows.
    return wake_done_.wait_until(
        lock, until, [this] { return jobs_.empty() && busy_ == 0; });
  }

 private:
  struct Job {
    SoundId id;
    std::string name;
  };

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
      if (quit_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
      // Loading runs without the lock, so a request or a collect from the frame loop does not wait
      // for the disk.
      lock.unlock();
      auto sample = std::make_unique<Sample>();
      bool ok = source_(job.name, rate_, sample.get()) && sample->frames() > 0;
      lock.lock();
      --busy_;
      // The result is stored under the same lock that lowers busy_, so a waiter that sees no work
      // left also finds every result.
      done_.push_back({job.id, ok ? std::move(sample) : nullptr});
      wake_done_.notify_all();
    }
  }

  SampleSource source_;
  int rate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable wake_done_;
  std::deque<Job> jobs_;
  std::vector<Result> done_;
  int busy_ = 0;
  int outstanding_ = 0;
  bool quit_ = false;
  std::thread thread_;
};

// ---------------------------------------------------------------------------
// Messages and state.

struct SamplerSound::Command {
  enum Type : uint8_t {
    kPlay, kStop, kStopAll, kGain, kPitch, kPause, kResume, kSample
  };
  Type type = kStop;
  bool loop = false;
  SoundId sound = kNoSound;
  InstanceId instance = kNoInstance;
  double value = 0;        // gain or pitch
  int64_t frames = 0;      // fade length
  // Not owned. Null in a kSample command says the sound is known to have no sample.
  const Sample* sample = nullptr;
};

// kEnded closes one instance's bookkeeping on the frame side; kRetired says that no voice reads
// the sample any longer, so it may be freed.
struct SamplerSound::Report {
  enum Type : uint8_t { kEnded, kRetired };
  Type type = kEnded;
  InstanceId instance = kNoInstance;
  const Sample* sample = nullptr;
};

// One sounding instance, owned by the audio side. It starts as kPending until its sound's sample
// is known, then plays; kPausing and kStopping are short ramps to silence that lead to kPaused and
// kFree.
struct SamplerSound::Voice {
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
  int64_t step = kOne;       // frames per output frame, 32.32

  float env = 1;             // de-click envelope
  float env_step = 0;
  float env_target = 1;      // where the envelope's ramp ends
  int env_left = 0;
  int64_t order = 0;         // start order, for stealing the oldest
};

// The mixer's state of one sound, shared by all its voices. While known is false new voices wait;
// known with a null sample ends them at once.
struct SamplerSound::Slot {
  const Sample* sample = nullptr;
  bool known = false;        // sample given (or known to be missing)
  bool fading = false;
  float gain = 1;
  float target = 1;
  double step = 0;
  int64_t left = 0;          // frames of fade still to go
  double pitch = 1;
};

// The frame side's own picture of a sound, kept up from the calls made and the reports received.
struct SamplerSound::Mirror {
  double gain = 1;           // at anchor
  double target = 1;
  int64_t anchor = 0;        // frames_mixed() when the fade began
  int64_t fade = 0;          // frames
  double pitch = 1;
  int live = 0;              // instances not yet ended
  bool loaded = false;
  bool missing = false;
};

// ---------------------------------------------------------------------------

SamplerSound::SamplerSound(const SamplerSettings& settings, SampleSource source)
    : settings_(settings) {
  settings_.rate = std::max(1000, settings_.rate);
  settings_.max_voices = std::max(1, settings_.max_voices);
  settings_.max_sounds = std::max(1, settings_.max_sounds);
  // At least one frame, since the ramps divide by it; 5 ms at 48000 Hz make 240.
  ramp_frames_ = std::max(
      1, static_cast<int>(std::lround(settings_.ramp_ms * settings_.rate / 1000)));
  commands_ = std::make_unique<SpscQueue<Command>>(
      static_cast<size_t>(std::max(64, settings_.queue_capacity)));
  int voice_slots = settings_.max_voices * 2;  // room for ramping-out voices
  reports_ = std::make_unique<SpscQueue<Report>>(
      static_cast<size_t>(voice_slots * 4 + 1024));
  slots_.resize(static_cast<size_t>(settings_.max_sounds));
  voices_.resize(static_cast<size_t>(voice_slots));
  gains_.resize(kBlock);
  mono_.resize(kBlock);
  // One place per sound is enough, because a slot's fading flag keeps it from being entered twice.
  // Sized here so that mixing need not allocate.
  fading_.resize(static_cast<size_t>(settings_.max_sounds));
  unsent_.resize(static_cast<size_t>(voice_slots * 4 + 1024));
  if (source) loader_ = std::make_unique<SampleLoader>(std::move(source), settings_.rate);
}

SamplerSound::~SamplerSound() = default;

// ---------------------------------------------------------------------------
// Frame side.

SamplerSound::Mirror* SamplerSound::mirror(SoundId id) {
  if (id < 0 || id >= static_cast<SoundId>(mirrors_.size())) return nullptr;
  return &mirrors_[static_cast<size_t>(id)];
}

const SamplerSound::Mirror* SamplerSound::mirror(SoundId id) const {
  if (id < 0 || id >= static_cast<SoundId>(mirrors_.size())) return nullptr;
  return &mirrors_[static_cast<size_t>(id)];
}

void SamplerSound::send(const Command& c) {
  flush();
  // Once a command waits in the backlog, later ones queue behind it even if the queue has room
  // again; a stop could otherwise overtake the play before it.
  if (!backlog_.empty() || !commands_->push(c)) backlog_.push_back(c);
}

void SamplerSound::flush() const {
  while (!backlog_.empty() && commands_->push(backlog_.front()))
    backlog_.pop_front();
}

void SamplerSound::drain() const {
  flush();
  Report r;
  while (reports_->pop(r)) {
    if (r.type == Report::kEnded) {
      auto it = instances_.find(r.instance);
      // stop() and stop_all() forget their instances at once, so the report that follows finds
      // nothing here and live is not lowered a second time.
      if (it == instances_.end()) continue;
      if (auto* m = const_cast<SamplerSound*>(this)->mirror(it->second))
        m->live = std::max(0, m->live - 1);
      instances_.erase(it);
    } else {
      auto it = std::find_if(retiring_.begin(), retiring_.end(),
                             [&](const auto& p) { return p.get() == r.sample; });
      // Erasing frees the sample here on the frame side, which keeps the deallocation out of the
      // audio callback.
      if (it != retiring_.end()) retiring_.erase(it);
    }
  }
}

void SamplerSound::on_new_sound(SoundId id) {
  mirrors_.resize(static_cast<size_t>(id) + 1);
  owned_.resize(static_cast<size_t>(id) + 1);
  // Sounds beyond max_sounds get a mirror but no slot in the mixer; play() refuses them.
  if (id >= settings_.max_sounds) return;
  if (loader_) {
    request_load(id);
  } else {
    // Without a loader the mixer is told straight away that there is no sample. A play would
    // otherwise stay pending, and count as playing, until one was set.
    Command c;
    c.type = Command::kSample;
    c.sound = id;
    mirrors_[static_cast<size_t>(id)].missing = true;
    send(c);
  }
}

void SamplerSound::request_load(SoundId id) {
  if (!loader_) return;
  loader_->request(id, name(id));
}

void SamplerSound::update() {
  drain();
  if (!loader_) return;
  std::vector<SampleLoader::Result> results;
  loader_->collect(results);
  for (auto& r : results) {
    if (r.sample) {
      set_sample(r.id, std::move(*r.sample));
    } else {
      // An empty sample fails the validity test in set_sample and so marks the sound missing.
      set_sample(r.id, Sample{});
    }
  }
  // Comes after the samples are set, so that an outstanding count of 0 means they are all in
  // place.
  loader_->collected(static_cast<int>(results.size()));
}

bool SamplerSound::wait_loaded(int timeout_ms) {
  auto until = std::chrono::steady_clock::now() +
               std::chrono::milliseconds(std::max(0, timeout_ms));
  if (!loader_) return true;
  loader_->wait_done(until);
  // Takes in whatever is ready even when the time ran out; the result then tells whether anything
  // is still open.
  update();
  return loader_->outstanding() == 0;
}

void SamplerSound::reload_missing() {
  update();
  for (SoundId id = 0; id < static_cast<SoundId>(mirrors_.size()); ++id) {
    if (mirrors_[static_cast<size_t>(id)].missing && id < settings_.max_sounds) {
      // Cleared before the request so that another call does not queue the same load while this
      // one runs. Until the new sample arrives the mixer still knows the sound as missing and ends
      // its plays at once.
      mirrors_[static_cast<size_t>(id)].missing = false;
      request_load(id);
    }
  }
}

bool SamplerSound::loaded(SoundId id) const {
  const_cast<SamplerSound*>(this)->update();
  const Mirror* m = mirror(id);
  return m && m->loaded;
}

void SamplerSound::set_sample(SoundId id, Sample sample) {
  drain();
  Mirror* m = mirror(id);
  if (!m || id >= settings_.max_sounds) return;
  bool valid = (sample.channels == 1 || sample.channels == 2) &&
               sample.data.size() % static_cast<size_t>(sample.channels) == 0 &&
               sample.frames() > 0;
  auto& own = owned_[static_cast<size_t>(id)];
  // The mixer may be reading the old sample at this moment, so it is parked here until its
  // kRetired report arrives. The move also leaves own null, which is what an invalid sample sends
  // on.
  if (own) retiring_.push_back(std::move(own));
  if (valid) own = std::make_unique<Sample>(std::move(sample));
  m->loaded = valid;
  m->missing = !valid;
  Command c;
  c.type = Command::kSample;
  c.sound = id;
  c.sample = own.get();
  send(c);
}

InstanceId SamplerSound::play(SoundId id, bool loop) {
  // Samples that have finished loading are sent first, so their kSample command precedes this
  // kPlay.
  update();
  Mirror* m = mirror(id);
  if (!m || id >= settings_.max_sounds) return kNoInstance;
  InstanceId inst = next_instance_++;
  instances_.emplace(inst, id);
  ++m->live;
  Command c;
  c.type = Command::kPlay;
  c.sound = id;
  c.instance = inst;
  c.loop = loop;
  send(c);
  return inst;
}

void SamplerSound::stop(SoundId id) {
  drain();
  Mirror* m = mirror(id);
  if (!m) return;
  // The sound counts as stopped from this call on, although the mixer still ramps it out for a few
  // milliseconds.
  m->live = 0;
  for (auto it = instances_.begin(); it != instances_.end();) {
    if (it->second == id) it = instances_.erase(it);
    else ++it;
  }
  Command c;
  c.type = Command::kStop;
  c.sound = id;
  send(c);
}

void SamplerSound::stop_all() {
  drain();
  for (auto& m : mirrors_) m.live = 0;
  instances_.clear();
  Command c;
  c.type = Command::kStopAll;
  send(c);
}

void SamplerSound::set_gain(SoundId id, double g, double fade_ms) {
  drain();
  Mirror* m = mirror(id);
  if (!m || !std::isfinite(g)) return;
  g = std::clamp(g, 0.0, 1.0);
  if (!std::isfinite(fade_ms) || fade_ms < 0) fade_ms = 0;
  int64_t frames = static_cast<int64_t>(std::llround(fade_ms * settings_.rate / 1000));
  // Must come before the target and anchor change, since gain() computes from them. A new fade
  // thus starts at the level the running one has reached: halfway from 0 to 1 it starts at 0.5.
  m->gain = gain(id);
  m->target = g;
  m->anchor = frames_mixed();
  m->fade = frames;
  if (frames == 0) m->gain = g;
  Command c;
  c.type = Command::kGain;
  c.sound = id;
  c.value = g;
  c.frames = frames;
  send(c);
}

void SamplerSound::set_pitch(SoundId id, double ratio) {
  drain();
  Mirror* m = mirror(id);
  if (!m || !std::isfinite(ratio)) return;
  m->pitch = ratio;
  Command c;
  c.type = Command::kPitch;
  c.sound = id;
  // The mirror keeps the ratio as asked and only the mixer gets the clamped one: after 32, pitch()
  // answers 32 while the sound plays at 16.
  c.value = std::clamp(ratio, kMinPitch, kMaxPitch);
  send(c);
}

void SamplerSound::pause(InstanceId instance) {
  drain();
  // An instance already ended or stopped is ignored. A paused one stays in the map, so playing()
  // remains true for its sound.
  if (!instances_.count(instance)) return;
  Command c;
  c.type = Command::kPause;
  c.instance = instance;
  send(c);
}

void SamplerSound::resume(InstanceId instance) {
  drain();
  if (!instances_.count(instance)) return;
  Command c;
  c.type = Command::kResume;
  c.instance = instance;
  send(c);
}

bool SamplerSound::playing(SoundId id) const {
  drain();
  const Mirror* m = mirror(id);
  return m && m->live > 0;
}

double SamplerSound::gain(SoundId id) const {
  const Mirror* m = mirror(id);
  if (!m) return 0;
  if (m->fade <= 0) return m->target;
  // The fade is recomputed from the count of mixed frames and not from wall time, so it stands
  // still when the mixer does. With 100 ms at 48000 Hz the fade is 4800 frames, and 2400 frames
  // in, a fade from 0 to 1 gives 0.5.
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

// ---------------------------------------------------------------------------
// Audio side.

void SamplerSound::post(const Report& r) {
  // A new report goes directly to the queue only when none is waiting, which keeps them in order.
  if (unsent_count_ == 0 && reports_->push(r)) return;
  if (unsent_count_ < unsent_.size()) unsent_[unsent_count_++] = r;
}

void SamplerSound::end_voice(Voice& v) {
  Report r;
  r.type = Report::kEnded;
  r.instance = v.instance;
  post(r);
  v.state = Voice::kFree;
  v.sample = nullptr;
}

void SamplerSound::ramp_out(Voice& v) {
  // These voices make no sound, so there is nothing to ramp and they can end immediately.
  if (v.state == Voice::kPending || v.state == Voice::kPaused) {
    end_voice(v);
    return;
  }
  // Its level is frozen at the moment of stopping, so that a gain set for
  // the sound's next start does not reach the instance that is going.
  v.env *= slots_[static_cast<size_t>(v.sound)].gain;
  v.own_gain = true;
  v.state = Voice::kStopping;
  v.env_left = ramp_frames_;
  // Falls from the frozen level to zero in exactly ramp_frames_ frames, however quiet the voice
  // already is.
  v.env_step = -v.env / static_cast<float>(ramp_frames_);
  v.env_target = 0;
}

// Finds a slot for a new voice and keeps the number of sounding voices within max_voices by
// ramping out the quietest, or the oldest among equals. The newcomer does not wait for that ramp,
// because there are twice as many slots as voices allowed.
SamplerSound::Voice* SamplerSound::free_voice() {
  int sounding = 0;
  Voice* victim = nullptr;
  float victim_level = 0;
  Voice* free_slot = nullptr;
  for (auto& v : voices_) {
    if (v.state == Voice::kFree) {
      if (!free_slot) free_slot = &v;
      continue;
    }
    if (v.state == Voice::kStopping) continue;
    ++sounding;
    const Slot& s = slots_[static_cast<size_t>(v.sound)];
    // The larger of the two keeps a sound that is just fading in from being taken for a quiet one:
    // gain 0 on the way to 0.8 counts as 0.8.
    float level = std::max(s.gain, s.target);
    if (!victim || level < victim_level ||
        (level == victim_level && v.order < victim->order)) {
      victim = &v;
      victim_level = level;
    }
  }
  if (sounding >= settings_.max_voices && victim) ramp_out(*victim);
  if (free_slot) return free_slot;
  // Every slot holds a voice ramping out: cut the one nearest silence.
  Voice* cut = nullptr;
  for (auto& v : voices_) {
    // Ramping out a pending or paused victim frees its slot at once, so a free one may have
    // appeared since the first pass.
    if (v.state == Voice::kFree) return &v;
    if (v.state == Voice::kStopping && (!cut || v.env < cut->env)) cut = &v;
  }
  if (cut) end_voice(*cut);
  return cut;
}

void SamplerSound::start_voice(const Command& c) {
  if (c.sound < 0 || c.sound >= settings_.max_sounds) return;
  Voice* v = free_voice();
  if (!v) {
    // The report's default type is kEnded, so the frame side does not go on counting an instance
    // that never started.
    Report r;
    r.instance = c.instance;
    post(r);
    return;
  }
  const Slot& s = slots_[static_cast<size_t>(c.sound)];
  *v = Voice{};
  v->state = Voice::kPending;
  v->loop = c.loop;
  v->sound = c.sound;
  v->instance = c.instance;
  v->step = fixed(s.pitch);
  v->order = order_++;
}

void SamplerSound::apply(const Command& c) {
  switch (c.type) {
    case Command::kPlay:
      start_voice(c);
      break;
    case Command::kStop:
      for (auto& v : voices_)
        if (v.state != Voice::kFree && v.state != Voice::kStopping &&
            v.sound == c.sound)
          ramp_out(v);
      break;
    case Command::kStopAll:
      for (auto& v : voices_)
        if (v.state != Voice::kFree && v.state != Voice::kStopping) ramp_out(v);
      break;
    case Command::kGain: {
      if (c.sound < 0 || c.sound >= settings_.max_sounds) break;
      Slot& s = slots_[static_cast<size_t>(c.sound)];
      s.target = static_cast<float>(c.value);
      if (c.frames <= 0) {
        s.gain = s.target;
        // A sound that was fading stays listed; with left at 0 the next advance_fades removes it.
        s.left = 0;
        s.step = 0;
      } else {
        s.left = c.frames;
        // Starts from the present gain, so a fade given during another one continues without a
        // jump.
        s.step = (s.target - s.gain) / static_cast<double>(c.frames);
        if (!s.fading) {
          s.fading = true;
          fading_[fading_count_++] = c.sound;
        }
      }
      break;
    }
    case Command::kPitch:
      if (c.sound >= 0 && c.sound < settings_.max_sounds)
        slots_[static_cast<size_t>(c.sound)].pitch = c.value;
      break;
    case Command::kPause:
      for (auto& v : voices_) {
        if (v.instance != c.instance) continue;
        if (v.state == Voice::kPlaying) {
          v.state = Voice::kPausing;
          v.env_left = ramp_frames_;
          v.env_step = -v.env / static_cast<float>(ramp_frames_);
          v.env_target = 0;
        } else if (v.state == Voice::kPending) {
          // Nothing has been heard yet, so no ramp is needed; on resume it goes back to waiting.
          v.state = Voice::kPaused;
        }
      }
      break;
    case Command::kResume:
      for (auto& v : voices_) {
        if (v.instance != c.instance) continue;
        if (v.state == Voice::kPaused || v.state == Voice::kPausing) {
          v.state = v.sample ? Voice::kPlaying : Voice::kPending;
          v.env_left = ramp_frames_;
          // Climbs from wherever the envelope stands: a pause caught at 0.4 rises by 0.6 over the
          // ramp and does not drop to zero first.
          v.env_step = (1.0f - v.env) / static_cast<float>(ramp_frames_);
          v.env_target = 1;
        }
      }
      break;
    case Command::kSample: {
      if (c.sound < 0 || c.sound >= settings_.max_sounds) break;
      Slot& s = slots_[static_cast<size_t>(c.sound)];
      const Sample* old = s.sample;
      if (old) {
        // Each voice on the old sample, even one ramping out, is cut before the retirement is
        // reported, because the frame side frees the data on that report.
        for (auto& v : voices_)
          if (v.state != Voice::kFree && v.sample == old) end_voice(v);
        Report r;
        r.type = Report::kRetired;
        r.sample = old;
        post(r);
      }
      s.sample = c.sample;
      s.known = true;
      break;
    }
  }
}

// Runs once per block after the voices, which compute their ramps from the gain at the block's
// start; several voices of a sound share the slot, so they must not advance it themselves.
void SamplerSound::advance_fades(int frames) {
  for (size_t i = 0; i < fading_count_;) {
    Slot& s = slots_[static_cast<size_t>(fading_[i])];
    if (s.left <= frames) {
      s.gain = s.target;
      s.left = 0;
      s.step = 0;
      s.fading = false;
      // The last entry takes the finished one's place, so i stays put and looks at it next.
      fading_[i] = fading_[--fading_count_];
      continue;
    }
    s.gain = static_cast<float>(s.gain + s.step * frames);
    s.left -= frames;
    ++i;
  }
}

void SamplerSound::render_voice(Voice& v, float* out, float* mono, int n) {
  const Slot& slot = slots_[static_cast<size_t>(v.sound)];
  if (v.state == Voice::kPending) {
    // The sample is still loading; the voice waits and will start from its first frame when it
    // arrives.
    if (!slot.known) return;
    if (!slot.sample) {
      end_voice(v);
      return;
    }
    v.sample = slot.sample;
    v.state = Voice::kPlaying;
    v.pos = 0;
    v.step = fixed(slot.pitch);
  }
  if (v.state == Voice::kPaused || !v.sample) return;

  // Per-frame gain: the sound's fade times the voice's de-click envelope,
  // two straight-line ramps that may end within the block.
  float* g = gains_.data();
  // Number of frames in this block that still lie on the sound's fade; the rest use the end value.
  // With left 100 and n 256, frames 0 to 99 ramp and 100 to 255 hold the target. A stopping voice
  // skips this, its gain being folded into the envelope already.
  const int sn = v.own_gain ? 0 : static_cast<int>(std::min<int64_t>(slot.left, n));
  const int en = std::min(v.env_left, n);
  const float s0 = v.own_gain ? 1.0f : slot.gain;
  const float ss = static_cast<float>(slot.step), st = v.own_gain ? 1.0f : slot.target;
  const float e0 = v.env, es = v.env_step;
  const float ef = v.env_left > 0 ? v.env_target : v.env;
  for (int i = 0; i < n; ++i) {
    float sv = i < sn ? s0 + ss * static_cast<float>(i) : st;
    float ev = i < en ? e0 + es * static_cast<float>(i) : ef;
    g[i] = sv * ev;
  }
  // Each ramp's largest value is at one of its ends.
  const float s_last = n - 1 < sn ? s0 + ss * static_cast<float>(n - 1) : st;
  const float e_last = n - 1 < en ? e0 + es * static_cast<float>(n - 1) : ef;
  const float peak = std::max(s0, s_last) * std::max(e0, e_last);
  // Stores the envelope as it stands at the next block's first frame, landing on the exact target
  // when the ramp has ended.
  v.env = n < v.env_left ? e0 + es * static_cast<float>(n) : ef;
  v.env_left = std::max(0, v.env_left - n);

  const Sample& s = *v.sample;
  const float* d = s.data.data();
  const int64_t frames = s.frames();
  const int64_t ls = s.loop_begin();
  const int64_t le = s.loop_finish();
  const int64_t len = le - ls;
  // A looping voice turns back at the loop's end, while a one-shot runs on through the frames
  // behind it.
  const int64_t limit = v.loop ? le : frames;
  const int64_t limit_fp = limit << 32;
  // The rate glides to the sound's pitch over this block.
  const int64_t step_end = fixed(slot.pitch);
  const int64_t dstep = (step_end - v.step) / n;
  // The step moves in a straight line between its two ends, so the larger one bounds it for the
  // whole block.
  const int64_t step_max = std::max(v.step, step_end);
  int64_t pos = v.pos;
  int64_t step = v.step;
  bool ended = false;

  // Checked after every advance. The overshoot is carried into the loop to keep its timing exact:
  // with a loop of 1000 to 5000, position 5000.5 becomes 1000.5. The modulo also covers a step
  // longer than the loop.
  auto wrap = [&]() {
    if (pos >= limit_fp) {
      if (v.loop) {
        pos = (ls << 32) + (pos - (ls << 32)) % (len << 32);
        v.looped = true;
      } else {
        ended = true;
      }
    }
  };

  if (peak <= 0) {
    // Silent for the whole block: only move on.
    for (int i = 0; i < n && !ended; ++i) {
      pos += step;
      step += dstep;
      wrap();
    }
  } else {
    // Reads a tap near the edges as the listener should hear it. In a loop of 1000 to 5000, frame
    // 5001 is 1001, and after the first wrap frame 999 is 4999; before that wrap the real lead-in
    // is read. Outside the data it returns silence.
    auto at = [&](int64_t j, int ch) -> float {
      if (v.loop) {
        if (j >= le) {
          j = ls + (j - le) % len;
        } else if (j < ls && v.looped) {
          j = le - 1 - ((ls - 1 - j) % len);
        }
      }
      if (j < 0 || j >= frames) return 0.0f;
      return d[j * s.channels + ch];
    };
    // Fast runs read x[idx-1 .. idx+2] straight from the data: they last
    // while idx + 2 < limit. Frames near the ends go one by one.
    const int64_t fast_end = (limit - 2) << 32;  // pos must stay below
    int i = 0;
    while (i < n && !ended) {
      int64_t idx = pos >> 32;
      // The tap before idx must also lie in the right place: inside the loop once it has wrapped,
      // otherwise merely inside the data.
      const int64_t lo = (v.loop && v.looped) ? ls + 1 : 1;
      if (idx >= lo && pos < fast_end) {
        // Frames that stay below fast_end even if each moves by the largest step. With 10 frames
        // of distance and a step of 1.5 that is 7: the last read starts 9 frames on, and an eighth
        // would start at 10.5. It is at least 1, so the loop always progresses.
        int64_t room = (fast_end - 1 - pos) / step_max + 1;
        int k = static_cast<int>(std::min<int64_t>(room, n - i));
        if (s.channels == 1) {
          mono_run(d, pos, step, dstep, g + i, mono + i, k);
          i += k;
        } else {
          for (int e = i + k; i < e; ++i) {
            const float* p = d + 2 * ((pos >> 32) - 1);
            float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFrac;
            out[2 * i] += hermite(p[0], p[2], p[4], p[6], t) * g[i];
            out[2 * i + 1] += hermite(p[1], p[3], p[5], p[7], t) * g[i];
            pos += step;
            step += dstep;
          }
        }
        // The run's last advance may have crossed the limit.
        wrap();
        continue;
      }
      float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFrac;
      float gi = g[i];
      if (s.channels == 1) {
        mono[i] += hermite(at(idx - 1, 0), at(idx, 0), at(idx + 1, 0), at(idx + 2, 0), t) * gi;
      } else {
        out[2 * i] += hermite(at(idx - 1, 0), at(idx, 0), at(idx + 1, 0), at(idx + 2, 0), t) * gi;
        out[2 * i + 1] += hermite(at(idx - 1, 1), at(idx, 1), at(idx + 1, 1), at(idx + 2, 1), t) * gi;
      }
      pos += step;
      step += dstep;
      ++i;
      wrap();
    }
  }
  v.pos = pos;
  // Set to the exact pitch, because the division for dstep drops a remainder that would otherwise
  // add up from block to block.
  v.step = step_end;
  if (ended) {
    end_voice(v);
  } else if (v.state == Voice::kStopping && v.env_left == 0) {
    end_voice(v);
  } else if (v.state == Voice::kPausing && v.env_left == 0) {
    // The position is kept, so resume continues from this frame.
    v.state = Voice::kPaused;
  }
}

// Fills an interleaved stereo buffer. Commands are applied once before the first block, so they
// take effect at buffer starts; the rest works in blocks of up to kBlock frames, 1000 frames being
// mixed as 256, 256, 256 and 232.
void SamplerSound::mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));

  // Reports that found the queue full last time go first.
  size_t sent = 0;
  while (sent < unsent_count_ && reports_->push(unsent_[sent])) ++sent;
  if (sent > 0) {
    // Moves the reports still unsent to the front, keeping their order.
    std::copy(unsent_.begin() + static_cast<long>(sent),
              unsent_.begin() + static_cast<long>(unsent_count_), unsent_.begin());
    unsent_count_ -= sent;
  }

  Command c;
  while (commands_->pop(c)) apply(c);

  int active = 0;
  for (int done = 0; done < frames;) {
    int n = std::min(kBlock, frames - done);
    float* mono = mono_.data();
    std::fill(mono, mono + n, 0.0f);
    float* o = out + 2 * done;
    for (auto& v : voices_) {
      if (v.state == Voice::kFree) continue;
      render_voice(v, o, mono, n);
    }
    // Mono sounds were mixed apart, to both channels alike.
    for (int i = 0; i < n; ++i) {
      o[2 * i] += mono[i];
      o[2 * i + 1] += mono[i];
    }
    advance_fades(n);
    done += n;
  }
  // Voices waiting for a sample count as active; paused ones do not.
  for (auto& v : voices_)
    if (v.state != Voice::kFree && v.state != Voice::kPaused) ++active;
  active_.store(active, std::memory_order_relaxed);
  // Advances the clock by which gain() and set_gain() follow a fade on the frame side, once the
  // whole buffer is done.
  mixed_.fetch_add(frames, std::memory_order_acq_rel);
}

}  // namespace mk
