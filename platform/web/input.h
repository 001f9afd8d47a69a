// Browser touch input, and the computer keyboard's play keys. Touch points of the page's touch events take the
// three points in the order they go down (a fourth finger is ignored); the
// mouse is point 0, or the first free one while fingers hold 0. The page's
// listeners (js/input.js) turn client coordinates into layout units and hand
// every event over at once, so that a press reaches the keyboard's fast path
// before the next frame. Snapshot rules as everywhere: a press and a release
// between two frames give one frame pressed and the next released.
#pragma once

#include <string_view>

#include "platform/input.h"

namespace mk::web {

enum class PointerKind { mouse = 0, finger = 1 };
enum class PointerPhase { down = 0, move = 1, up = 2 };

class WebInput : public Input {
 public:
  void handle(PointerKind kind, int id, PointerPhase phase, float x, float y);
  // A key of the computer keyboard by its physical name ("Z", "2": the
  // page's KeyboardEvent.code without "Key" or "Digit"), as on the desktop:
  // repeats and keys held with Ctrl, Alt or the system key start nothing.
  // False when the key plays nothing (the page lets the browser have it).
  bool key(std::string_view name, bool down, bool repeat, bool modifier);
  // Lifts every finger and the mouse (the page was hidden, a dialog opened).
  void release_all();
  TouchSnapshot snapshot() override;

 private:
  struct Slot : TouchSlot {
    bool owned = false;
    PointerKind kind = PointerKind::mouse;
    int id = 0;
  };
  int find(PointerKind kind, int id) const;
  int claim(int preferred) const;

  Slot slots_[kTouchPoints];
};

}  // namespace mk::web
