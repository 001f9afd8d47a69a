// A sound's gain as the app reads it back: set at once, or moving linearly
// from where it is to a target over some milliseconds (the Sound contract).
// The backends that keep the state on the app's side share it.
#pragma once

namespace mk {

struct GainFade {
  double gain = 1;  // the target (the value once the fade is over)
  double from = 1, start_ms = 0, fade_ms = 0;

  // The gain at `now_ms`.
  double at(double now_ms) const {
    if (fade_ms <= 0) return gain;
    const double f = (now_ms - start_ms) / fade_ms;
    if (f >= 1) return gain;
    if (f <= 0) return from;
    return from + (gain - from) * f;
  }
  // Sets the gain at once (ms <= 0) or starts a fade to it from where it is.
  void set(double target, double ms, double now_ms) {
    if (ms > 0) {
      from = at(now_ms);
      start_ms = now_ms;
      fade_ms = ms;
    } else {
      fade_ms = 0;
    }
    gain = target;
  }
};

}  // namespace mk
