#include "performance/recorder.h"

#include "core/keyboard.h"
#include "performance/control_sprite.h"
#include "performance/grid.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

namespace {
constexpr int kBlinkFrames = 20;
constexpr int kBlinkOn = 0, kBlinkOff = 1;  // the two alternating timers
}  // namespace

void Stop_Record(App& app) { grid_close(app, app.now()); }

void start_recording(App& app) {
  // The offset of the rhythm belongs to the performance: it is dropped only
  // here, so a stop by the record control keeps a rhythm chosen meanwhile.
  app.stekaaa = 0;
  app.eqaafix = 0;
  stop_key(app);
  app.sound().stop_all();
  app.stekaaa0 = app.now();
  app.ekaaa = -1;
  app.starttime = 0;
  app.select = "none";
  app.music_time = 0;
  app.counttime = 0;
  Reset_music(app);
  grid_clear(app);
  app.record = 1;
  app.starttime = app.now();
  app.ChkRecord = 1;
  app.spedmusic = 100;
}

void record_touch(App& app) {
  if (app.record == 0)
    start_recording(app);
  else
    Stop_Record(app);
  clear_left_running(app);
}

void Record::create() { sprite_ = app.draw().sprite("btn_record"); }

void Record::touch_pressed(int, const TouchPoint& p) {
  if (in_circle(p, circle_)) record_touch(app);
}

void Record::timer(int index) {
  if (app.record != 1) return;
  if (index == kBlinkOn) {
    app.RecSub = 1;
    set_timer(kBlinkOff, kBlinkFrames);
  } else if (index == kBlinkOff) {
    app.RecSub = 2;
    set_timer(kBlinkOn, kBlinkFrames);
  }
}

// The blink runs while a recording is open, whichever way it was opened or
// the screen entered, and stops with the first frame after it closes.
void Record::step() {
  if (app.record != 1) {
    app.RecSub = 0;
    set_timer(kBlinkOn, 0);
    set_timer(kBlinkOff, 0);
  } else if (!timer_armed(kBlinkOn) && !timer_armed(kBlinkOff)) {
    set_timer(kBlinkOn, kBlinkFrames);
  }
}

void Record::draw() {
  PictureStyle st;
  st.state = app.RecSub;
  draw_centred(app.draw(), sprite_, circle_, st);
}

}  // namespace mk
