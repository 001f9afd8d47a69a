// Touch input: up to three touch points, read once at the start of every
// frame; beside them the play-keys held from other sources (held_keys.h).
#pragma once

#include <array>
#include <functional>

#include "platform/held_keys.h"

namespace mk {

constexpr int kTouchPoints = 3;

struct TouchPoint {
  bool held = false;      // the finger is down in this frame
  bool pressed = false;   // it went down in this frame
  bool released = false;  // it was lifted in this frame
  float x = 0, y = 0;     // where it is, or where it was lifted when released
};

using TouchSnapshot = std::array<TouchPoint, kTouchPoints>;

// A touch point as a backend collects it between two frames.
struct TouchSlot {
  bool down = false;       // held now
  bool went_down = false;  // pressed since the last snapshot
  bool went_up = false;    // lifted since the last snapshot
  float x = 0, y = 0;

  // The point in this frame's snapshot; a press is reported before a lift
  // that came after it, in the next snapshot.
  TouchPoint take() {
    TouchPoint p;
    p.x = x;
    p.y = y;
    if (went_down) {
      p.pressed = p.held = true;
      went_down = false;
    } else if (went_up) {
      p.released = true;
      went_up = false;
    } else {
      p.held = down;
    }
    return p;
  }
};

// The backend collects raw input between frames; the runtime takes one
// snapshot per frame. A press and a release of the same point between two
// frames still give one frame with pressed set and the next with released.
class Input {
 public:
  virtual ~Input() = default;
  virtual TouchSnapshot snapshot() = 0;

  // Keys held from the computer keyboard, MIDI and other non-touch sources;
  // the runtime takes their snapshot with the touch snapshot.
  HeldKeys keys;
  // Runs when a touch goes down (layout units), before the next frame: the
  // keyboard may start the note at once. Empty by default.
  std::function<void(float x, float y)> touch_down_now;
};

}  // namespace mk
