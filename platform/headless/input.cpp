#include "platform/headless/input.h"

namespace mk::headless {

void HeadlessInput::down(int i, float x, float y) {
  if (i < 0 || i >= kTouchPoints) return;
  Finger& f = fingers_[i];
  const bool fresh = !f.down;
  if (!f.down) f.went_down = true;
  f.down = true;
  f.x = x;
  f.y = y;
  if (fresh && touch_down_now) touch_down_now(x, y);
}

void HeadlessInput::move(int i, float x, float y) {
  if (i < 0 || i >= kTouchPoints) return;
  fingers_[i].x = x;
  fingers_[i].y = y;
}

void HeadlessInput::up(int i) {
  if (i < 0 || i >= kTouchPoints) return;
  Finger& f = fingers_[i];
  if (f.down || f.went_down) f.went_up = true;
  f.down = false;
}

TouchSnapshot HeadlessInput::snapshot() {
  TouchSnapshot s{};
  for (int i = 0; i < kTouchPoints; ++i) {
    Finger& f = fingers_[i];
    TouchPoint& p = s[i];
    p.x = f.x;
    p.y = f.y;
    if (f.went_down) {
      // A tap that went down and up between two frames is pressed in this
      // snapshot and released in the next (went_up stays set).
      p.pressed = true;
      p.held = true;
      f.went_down = false;
    } else if (f.went_up) {
      p.released = true;
      f.went_up = false;
    } else {
      p.held = f.down;
    }
  }
  return s;
}

}  // namespace mk::headless
