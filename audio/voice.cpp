#include "audio/voice.h"

#include <algorithm>

namespace mk {

namespace {

using resampler::fraction;
using resampler::hermite;

// The sample's frames from the voice's place on; false when it ran off the
// end. `g` already holds the per-frame gains (with the 1/32768 of 16-bit
// values).
template <typename T>
bool render_data(Voice& v, const Sample& s, const T* d, int64_t step_end, const float* g,
                 float peak, float* out, float* mono, int n) {
  const int64_t frames = s.frames();
  const int64_t ls = s.loop_begin();
  const int64_t le = s.loop_finish();
  const int64_t len = le - ls;
  const int64_t limit = v.loop ? le : frames;
  const int64_t limit_fp = limit << 32;
  const int64_t dstep = (step_end - v.step) / n;
  const int64_t step_max = std::max(v.step, step_end);
  int64_t pos = v.pos;
  int64_t step = v.step;
  bool ended = false;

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
    auto at = [&](int64_t j, int ch) -> float {
      if (v.loop) {
        if (j >= le) {
          j = ls + (j - le) % len;
        } else if (j < ls && v.looped) {
          j = le - 1 - ((ls - 1 - j) % len);
        }
      }
      if (j < 0 || j >= frames) return 0.0f;
      return static_cast<float>(d[j * s.channels + ch]);
    };
    // Fast runs read x[idx-1 .. idx+2] straight from the data: they last
    // while idx + 2 < limit. Frames near the ends go one by one.
    const int64_t fast_end = (limit - 2) << 32;  // pos must stay below
    int i = 0;
    while (i < n && !ended) {
      int64_t idx = pos >> 32;
      const int64_t lo = (v.loop && v.looped) ? ls + 1 : 1;
      if (idx >= lo && pos < fast_end) {
        int64_t room = (fast_end - 1 - pos) / step_max + 1;
        int k = static_cast<int>(std::min<int64_t>(room, n - i));
        if (s.channels == 1) {
          resampler::mono_run(d, pos, step, dstep, g + i, mono + i, k);
        } else {
          resampler::stereo_run(d, pos, step, dstep, g + i, out + 2 * i, k);
        }
        i += k;
        wrap();
        continue;
      }
      float t = fraction(pos);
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
  v.step = step_end;
  return !ended;
}

}  // namespace

bool render_voice(Voice& v, const SoundSlot& slot, float* g, float* out, float* mono, int n) {
  if (v.state == Voice::kPending) {
    if (!slot.known) return true;
    if (!slot.sample) return false;
    v.sample = slot.sample;
    v.state = Voice::kPlaying;
    v.pos = 0;
    v.step = fixed_rate(slot.pitch);
  }
  if (v.state == Voice::kPaused || !v.sample) return true;

  // Per-frame gain: the sound's fade times the voice's de-click envelope,
  // two straight-line ramps that may end within the block.
  const Sample& s = *v.sample;
  const float scale = s.is_pcm16() ? 1.0f / 32768 : 1.0f;
  const int sn = v.own_gain ? 0 : static_cast<int>(std::min<int64_t>(slot.left, n));
  const int en = std::min(v.env_left, n);
  const float s0 = v.own_gain ? 1.0f : slot.gain;
  const float ss = static_cast<float>(slot.step), st = v.own_gain ? 1.0f : slot.target;
  const float e0 = v.env, es = v.env_step;
  const float ef = v.env_left > 0 ? v.env_target : v.env;
  for (int i = 0; i < n; ++i) {
    float sv = i < sn ? s0 + ss * static_cast<float>(i) : st;
    float ev = i < en ? e0 + es * static_cast<float>(i) : ef;
    g[i] = sv * ev * scale;
  }
  // Each ramp's largest value is at one of its ends.
  const float s_last = n - 1 < sn ? s0 + ss * static_cast<float>(n - 1) : st;
  const float e_last = n - 1 < en ? e0 + es * static_cast<float>(n - 1) : ef;
  const float peak = std::max(s0, s_last) * std::max(e0, e_last);
  v.env = n < v.env_left ? e0 + es * static_cast<float>(n) : ef;
  v.env_left = std::max(0, v.env_left - n);

  // The rate glides to the sound's pitch over this block.
  const int64_t step_end = fixed_rate(slot.pitch);
  const bool going = s.is_pcm16()
                         ? render_data(v, s, s.pcm16.data(), step_end, g, peak, out, mono, n)
                         : render_data(v, s, s.data.data(), step_end, g, peak, out, mono, n);
  if (!going) return false;
  if (v.state == Voice::kStopping && v.env_left == 0) return false;
  if (v.state == Voice::kPausing && v.env_left == 0) v.state = Voice::kPaused;
  return true;
}

}  // namespace mk
