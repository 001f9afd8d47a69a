#include "performance/seek_bar.h"

#include "core/keyboard.h"
#include "performance/grid.h"
#include "performance/player.h"
#include "performance/progress_bar.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

void seek(App& app) {
  const double speed = play_speed(app);
  const double p = app.t / layout::bar_length * app.music_time * 1000;  // song ms
  app.starttime = app.now() - p / speed;
  app.keynum = 0;
  grid_rewind(app);
  for (int k = 0; k < kKeys; ++k) {
    int& c = app.SingleKeyCount[k];
    while (c <= app.MaxRow - 2) {
      const double press = grid_cell(app, c, k);
      if (press == 0 || !(press < p)) break;
      c += 2;
      app.keynum += 1;
    }
  }
  app.playing = 1;
  app.pouse = 0;
  app.sound().stop_all();
}

NAVzone::NAVzone(App& app, Rect band, float bar_y, float text_y)
    : AppObject(app), bar_y_(bar_y), text_y_(text_y) {
  area = band;
  depth = 10;  // over the background and the status display
}

bool NAVzone::on_bar(const TouchPoint& p) const {
  return area.contains(p.x, p.y) && p.x >= layout::bar_x && p.x <= layout::bar_x + layout::bar_length;
}

void NAVzone::held_on(int touch, const TouchPoint& p) {
  if (app.PKS != 1 || !on_bar(p)) return;
  if (app.playing == 1 && app.pouse == 0) {
    stop_rhythm_sound(app);
    TurnOffGreenKey(app);
    app.playing = 0;
    app.pouse = 1;
    // Where the drag paused the playback: a drag that ends off the bar
    // resumes from here.
    app.PousePlayTime = app.now() - app.starttime;
  }
  app.t = p.x - layout::bar_x;
  dragging_[static_cast<size_t>(touch)] = true;
}

// A drag that ends off the bar seeks nowhere: the playback stays paused
// where it was held and the playhead goes back there.
void NAVzone::touch_released(int touch, const TouchPoint& p) {
  bool& dragging = dragging_[static_cast<size_t>(touch)];
  if (!dragging) return;
  if (!on_bar(p)) {
    dragging = false;
    if (app.PKS == 1 && app.pouse == 1) app.t = progress_at(app, app.PousePlayTime);
  }
}

void NAVzone::released_on(int touch, const TouchPoint& p) {
  dragging_[static_cast<size_t>(touch)] = false;
  if (app.PKS != 1 || !on_bar(p)) return;
  seek(app);
}

void NAVzone::draw() { draw_progress_bar(app, bar_y_, text_y_); }

}  // namespace mk
