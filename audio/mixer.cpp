/*
 * Each call to mix() first retries old reports, then applies every queued command, and only then
 * renders, so a command takes effect at a block's start. Commands change two tables: the slots,
 * which hold a sound's samples, gain and pitch, and the voices, which hold the instances playing
 * them. Rendering sums the voices in short passes, moves the gain fades on after each pass, and
 * runs the limiter over the whole block. Ended instances and samples no longer read go back as
 * reports, and a sample must not be reported retired while a voice still points at it.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cstring>

namespace mk {

namespace {

constexpr int kBlock = 256;  // frames mixed per inner pass

}  // namespace

Mixer::Mixer(const MixerSettings& settings, CommandQueue& commands, ReportQueue& reports)
    : settings_(settings), commands_(commands), reports_(reports) {
  if (settings_.master.enabled) limiter_ = std::make_unique<Limiter>(settings_.master, settings_.rate);
  // With 64 voices allowed there are 128 slots, so a full set can ramp out while another starts.
  const int voice_slots = settings_.max_voices * 2;  // room for ramping-out voices
  slots_.resize(static_cast<size_t>(settings_.max_sounds));
  voices_.resize(static_cast<size_t>(voice_slots));
  gains_.resize(kBlock);
  mono_.resize(kBlock);
  // One entry per sound is enough, because the slot's fading flag keeps a sound from being listed
  // twice.
  fading_.resize(static_cast<size_t>(settings_.max_sounds));
  forgotten_.resize(static_cast<size_t>(voice_slots));
}

void Mixer::end_voice(Voice& v) {
  SamplerReport r;
  r.type = SamplerReport::kEnded;
  r.instance = v.instance;
  reports_.post(r);
  v.state = Voice::kFree;
  // Clearing the pointer lets in_use() see that this voice has let go of the sample.
  v.sample = nullptr;
}

void Mixer::ramp_out(Voice& v) {
  // These voices are silent already, so there is nothing to ramp.
  if (v.state == Voice::kPending || v.state == Voice::kPaused) {
    end_voice(v);
    return;
  }
  // Its level is frozen at the moment of stopping, so that a gain set for
  // the sound's next start does not reach the instance that is going.
  v.env *= slots_[static_cast<size_t>(v.sound)].gain;
  v.own_gain = true;
  v.state = Voice::kStopping;
  v.env_left = settings_.ramp_frames;
  // A voice at envelope 0.8 on a slot with gain 0.5 starts from 0.4 and, over 144 frames, loses
  // 0.4/144 per frame.
  v.env_step = -v.env / static_cast<float>(settings_.ramp_frames);
  v.env_target = 0;
}

// Voices ramping out don't count towards the limit, but pending and paused ones do. The chosen
// voice is only sent into its ramp, so the new one normally takes another slot.
Voice* Mixer::free_voice() {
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
    const SoundSlot& s = slots_[static_cast<size_t>(v.sound)];
    // The higher of the two keeps a sound that is just fading in from a low gain from being taken
    // as the quietest.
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
    // A victim that was pending or paused was ended at once by ramp_out(), which leaves its slot
    // free here.
    if (v.state == Voice::kFree) return &v;
    // The envelopes compare directly, since ramp_out() has already multiplied each by its slot's
    // gain.
    if (v.state == Voice::kStopping && (!cut || v.env < cut->env)) cut = &v;
  }
  if (cut) end_voice(*cut);
  return cut;
}

void Mixer::start_voice(const SamplerCommand& c) {
  if (c.sound < 0 || c.sound >= settings_.max_sounds) return;
  Voice* v = free_voice();
  if (!v) {
    // The default report type is kEnded, so the sender learns that this instance is over.
    SamplerReport r;
    r.instance = c.instance;
    reports_.post(r);
    return;
  }
  const SoundSlot& s = slots_[static_cast<size_t>(c.sound)];
  *v = Voice{};
  v->state = Voice::kPending;
  v->loop = c.loop;
  v->sound = c.sound;
  v->instance = c.instance;
  v->step = fixed_rate(s.pitch);
  v->order = order_++;
}

bool Mixer::in_use(const Sample* s) const {
  for (const auto& v : voices_)
    if (v.state != Voice::kFree && v.sample == s) return true;
  return false;
}

// The voices are ended without a ramp and before the report is posted, because the receiver may
// free the samples once it has it.
void Mixer::retire_now(const Sample* old) {
  for (auto& v : voices_)
    if (v.state != Voice::kFree && v.sample == old) end_voice(v);
  SamplerReport r;
  r.type = SamplerReport::kRetired;
  r.sample = old;
  reports_.post(r);
}

// Expects an id already checked against max_sounds, as apply() does.
void Mixer::forget(SoundId id) {
  SoundSlot& s = slots_[static_cast<size_t>(id)];
  const Sample* old = s.sample;
  s.sample = nullptr;
  s.known = false;  // a voice started now waits for the next samples
  if (!old) return;
  // A voice ramping out still reads it; it is retired once that one ends
  // (at once when there is no room left to wait).
  if (!in_use(old) || forgotten_count_ == forgotten_.size()) {
    retire_now(old);
    return;
  }
  forgotten_[forgotten_count_++] = old;
}

void Mixer::retire_forgotten() {
  for (size_t i = 0; i < forgotten_count_;) {
    if (in_use(forgotten_[i])) {
      ++i;
      continue;
    }
    SamplerReport r;
    r.type = SamplerReport::kRetired;
    r.sample = forgotten_[i];
    reports_.post(r);
    // The last entry fills the gap and i stays put, so the moved entry is checked next.
    forgotten_[i] = forgotten_[--forgotten_count_];
  }
}

void Mixer::apply(const SamplerCommand& c) {
  switch (c.type) {
    case SamplerCommand::kPlay:
      start_voice(c);
      break;
    case SamplerCommand::kStop:
      for (auto& v : voices_)
        if (v.state != Voice::kFree && v.state != Voice::kStopping && v.sound == c.sound) ramp_out(v);
      break;
    case SamplerCommand::kStopAll:
      for (auto& v : voices_)
        if (v.state != Voice::kFree && v.state != Voice::kStopping) ramp_out(v);
      break;
    case SamplerCommand::kGain: {
      if (c.sound < 0 || c.sound >= settings_.max_sounds) break;
      SoundSlot& s = slots_[static_cast<size_t>(c.sound)];
      s.target = static_cast<float>(c.value);
      // A sound already in fading_ stays listed; with left at 0, the next advance_fades() removes
      // it.
      if (c.frames <= 0) {
        s.gain = s.target;
        s.left = 0;
        s.step = 0;
      } else {
        s.left = c.frames;
        s.step = (s.target - s.gain) / static_cast<double>(c.frames);
        // A new fade during an old one starts from the gain reached so far and reuses the list
        // entry.
        if (!s.fading) {
          s.fading = true;
          fading_[fading_count_++] = c.sound;
        }
      }
      break;
    }
    case SamplerCommand::kPitch:
      if (c.sound >= 0 && c.sound < settings_.max_sounds)
        slots_[static_cast<size_t>(c.sound)].pitch = c.value;
      break;
    case SamplerCommand::kPause:
      for (auto& v : voices_) {
        if (v.instance != c.instance) continue;
        if (v.state == Voice::kPlaying) {
          v.state = Voice::kPausing;
          v.env_left = settings_.ramp_frames;
          v.env_step = -v.env / static_cast<float>(settings_.ramp_frames);
          v.env_target = 0;
        } else if (v.state == Voice::kPending) {
          // Nothing has sounded yet, so no ramp is needed.
          v.state = Voice::kPaused;
        }
      }
      break;
    case SamplerCommand::kResume:
      for (auto& v : voices_) {
        if (v.instance != c.instance) continue;
        if (v.state == Voice::kPaused || v.state == Voice::kPausing) {
          // A voice paused before it got its samples goes back to waiting for them.
          v.state = v.sample ? Voice::kPlaying : Voice::kPending;
          v.env_left = settings_.ramp_frames;
          // The ramp starts from the present envelope: a resume that catches a pause at 0.25
          // climbs the remaining 0.75 without a jump.
          v.env_step = (1.0f - v.env) / static_cast<float>(settings_.ramp_frames);
          v.env_target = 1;
        }
      }
      break;
    case SamplerCommand::kSample: {
      if (c.sound < 0 || c.sound >= settings_.max_sounds) break;
      SoundSlot& s = slots_[static_cast<size_t>(c.sound)];
      // Replacing samples cuts the voices on the old ones at once, unlike kForget, which lets them
      // finish.
      if (s.sample) retire_now(s.sample);
      s.sample = c.sample;
      s.known = true;
      break;
    }
    case SamplerCommand::kForget:
      if (c.sound >= 0 && c.sound < settings_.max_sounds) forget(c.sound);
      break;
  }
}

// A fade from 1 to 0 over 480 frames stands near 0.47 after a pass of 256, with 224 left; the next
// full pass sets the target exactly, so rounding in the steps doesn't remain.
void Mixer::advance_fades(int frames) {
  for (size_t i = 0; i < fading_count_;) {
    SoundSlot& s = slots_[static_cast<size_t>(fading_[i])];
    if (s.left <= frames) {
      s.gain = s.target;
      s.left = 0;
      s.step = 0;
      s.fading = false;
      fading_[i] = fading_[--fading_count_];
      continue;
    }
    s.gain = static_cast<float>(s.gain + s.step * frames);
    s.left -= frames;
    ++i;
  }
}

void Mixer::mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  // Goes before the commands, so that waiting reports leave first and the overflow has room for
  // the new ones.
  reports_.retry();

  SamplerCommand c;
  while (commands_.take(c)) apply(c);

  // 600 frames are mixed as passes of 256, 256 and 88, which keeps n within the scratch buffers.
  for (int done = 0; done < frames;) {
    int n = std::min(kBlock, frames - done);
    float* mono = mono_.data();
    std::fill(mono, mono + n, 0.0f);
    float* o = out + 2 * done;
    for (auto& v : voices_) {
      if (v.state == Voice::kFree) continue;
      if (!render_voice(v, slots_[static_cast<size_t>(v.sound)], gains_.data(), o, mono, n)) end_voice(v);
    }
    // Mono sounds were mixed apart, to both channels alike.
    for (int i = 0; i < n; ++i) {
      o[2 * i] += mono[i];
      o[2 * i + 1] += mono[i];
    }
    // Runs after all the voices, so that those sharing a slot start the pass from the same gain.
    advance_fades(n);
    done += n;
  }
  // Comes after rendering, so a sample whose last voice ended in this block is handed back in the
  // same call.
  if (forgotten_count_ > 0) retire_forgotten();
  if (limiter_) limiter_->process(out, frames);
  int active = 0;
  for (auto& v : voices_)
    if (v.state != Voice::kFree && v.state != Voice::kPaused) ++active;
  active_.store(active, std::memory_order_relaxed);
  // Published last; a thread that reads the new count through frames_mixed() also sees the writes
  // made before it.
  mixed_.fetch_add(frames, std::memory_order_acq_rel);
}

}  // namespace mk
