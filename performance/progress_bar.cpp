/*
 * Turns the elapsed playing time into a playhead position and a label in whole seconds, and draws
 * both. Each draw runs progress_update first, which writes app.t while playing but only reads it
 * during a pause, so a position set by a finger on the seek bar is the one the paused bar shows.
 */
#include "performance/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "performance/player.h"
#include "core/layout.h"

namespace mk {

namespace {
constexpr Color kTrack{60, 52, 46, 255};
constexpr Color kPlayed{226, 170, 60, 255};
constexpr Color kPaused{140, 140, 150, 255};
constexpr Color kHead{200, 40, 40, 255};
}  // namespace

double progress_at(const AppState& s, double elapsed_ms) {
  if (!(s.music_time > 0)) return 0;
  // Elapsed time becomes song time through the speed, then bar units: with a music_time of 60,
  // 15000 ms at speed 2 are 30 s of song, and 30 * 1030 / 60 = 515, the middle of the bar.
  double t = elapsed_ms * play_speed(s) / 1000 * (layout::bar_length / s.music_time);
  return std::clamp(t, 0.0, static_cast<double>(layout::bar_length));
}

ProgressView progress_update(App& app) {
  ProgressView v;
  // A performance of length 0 has no bar to divide; its playback ends in its
  // first frame anyway.
  if (!(app.music_time > 0)) return v;
  if (app.playing == 1 && app.pouse == 0) {
    const double elapsed = app.now() - app.starttime;
    app.t = progress_at(app, elapsed);
    v.shown = true;
    v.t = app.t;
    v.seconds = std::lround(elapsed * play_speed(app) / 1000);
  } else if (app.pouse == 1) {
    v.shown = true;
    v.paused = true;
    v.t = std::clamp(app.t, 0.0, static_cast<double>(layout::bar_length));
    // Works back from the bar to the song: t 515 with a music_time of 60 gives 30.
    v.seconds = std::lround(v.t / layout::bar_length * app.music_time);
  }
  return v;
}

void draw_progress_bar(App& app, float y, float text_y) {
  const ProgressView v = progress_update(app);
  if (!v.shown) return;
  Draw& d = app.draw();
  const float h = layout::bar_height;
  const float t = static_cast<float>(v.t);
  d.fill_rect({layout::bar_x, y, layout::bar_length, h}, kTrack);
  d.fill_rect({layout::bar_x, y, t, h}, v.paused ? kPaused : kPlayed);
  const float cx = layout::bar_x + t, cy = y + h / 2;
  d.fill_circle(cx, cy, layout::bar_head_radius, kHead);
  TextStyle ts;
  ts.color = colors::white;
  ts.scale = 0.8f;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  d.text(std::to_string(v.seconds), cx, text_y, ts);
}

}  // namespace mk
