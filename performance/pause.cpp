#include "performance/pause.h"

#include "core/keyboard.h"
#include "performance/control_sprite.h"

namespace mk {

namespace {
constexpr int kBlinkFrames = 20;
constexpr int kBlinkOff = 0, kBlinkOn = 1;  // the two alternating timers
}  // namespace

bool pause_event(App& app) {
  if (app.playing != 1 || app.pouse != 0) return false;
  TurnOffGreenKey(app);
  app.playing = 0;
  app.pouse = 1;
  app.PousePlayTime = app.now() - app.starttime;
  return true;
}

bool resume_event(App& app) {
  if (app.playing != 0 || app.pouse != 1) return false;
  app.playing = 1;
  app.pouse = 0;
  app.starttime = app.now() - app.PousePlayTime;
  return true;
}

void pause_touch(App& app) {
  if (!pause_event(app)) resume_event(app);
}

void Pouse::create() { sprite_ = app.draw().sprite("btn_pause"); }

void Pouse::touch_released(int, const TouchPoint& p) {
  if (in_circle(p, circle_)) pause_touch(app);
}

void Pouse::timer(int index) {
  if (app.pouse != 1) return;
  if (index == kBlinkOff) {
    app.PuKP = 0;
    set_timer(kBlinkOn, kBlinkFrames);
  } else if (index == kBlinkOn) {
    app.PuKP = 1;
    set_timer(kBlinkOff, kBlinkFrames);
  }
}

// The blink runs while paused, whichever way the pause came (this control,
// the seek bar, the notation view) or the screen was entered.
void Pouse::step() {
  if (app.pouse != 1) {
    app.PuKP = 1;
    set_timer(kBlinkOff, 0);
    set_timer(kBlinkOn, 0);
  } else if (!timer_armed(kBlinkOff) && !timer_armed(kBlinkOn)) {
    set_timer(kBlinkOff, kBlinkFrames);
  }
}

void Pouse::draw() {
  PictureStyle st;
  st.opacity = static_cast<float>(app.PuKP);
  draw_centred(app.draw(), sprite_, circle_, st);
}

}  // namespace mk
