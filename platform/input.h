// Touch input: up to three touch points, read once at the start of every frame.
#pragma once

#include <array>

namespace mk {

constexpr int kTouchPoints = 3;

struct TouchPoint {
  bool held = false;      // the finger is down in this frame
  bool pressed = false;   // it went down in this frame
  bool released = false;  // it was lifted in this frame
  float x = 0, y = 0;     // where it is, or where it was lifted when released
};

using TouchSnapshot = std::array<TouchPoint, kTouchPoints>;

// The backend collects raw input between frames; the runtime takes one
// snapshot per frame. A press and a release of the same point between two
// frames still give one frame with pressed set and the next with released.
class Input {
 public:
  virtual ~Input() = default;
  virtual TouchSnapshot snapshot() = 0;
};

}  // namespace mk
