// Headless touch input: scripted finger moves that take effect in the next
// snapshot (the next frame).
#pragma once

#include "platform/input.h"

namespace mk::headless {

class HeadlessInput : public Input {
 public:
  void down(int i, float x, float y);
  void move(int i, float x, float y);
  void up(int i);

  TouchSnapshot snapshot() override;

 private:
  struct Finger {
    bool down = false;
    float x = 0, y = 0;
    bool went_down = false;  // since the last snapshot
    bool went_up = false;
  };
  Finger fingers_[kTouchPoints];
};

}  // namespace mk::headless
