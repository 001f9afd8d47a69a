// Desktop touch input. The mouse is touch point 0 (or the first free one
// when fingers hold 0); real multi-touch fingers take touch points 0 to 2 in
// the order they go down, and a fourth finger is ignored. Events collected
// between two frames become one snapshot per frame, with the same rules as
// the headless backend: a press and a release between two frames give one
// frame pressed and the next released.
//
// The computer keyboard plays the 25 keys by physical position (scancodes,
// the map in platform/computer_keys.h) as held keys of its own source.
#pragma once

#include <SDL_events.h>

#include "platform/input.h"
#include "platform/sdl/viewport.h"

namespace mk::sdl {

class SdlInput : public Input {
 public:
  // Takes a mouse, finger or play-key event; true when it was one.
  bool handle(const SDL_Event& e, const Viewport& view);
  // Lifts every finger, the mouse and the computer keyboard's keys (focus
  // lost, a dialog opened).
  void release_all();
  TouchSnapshot snapshot() override;

 private:
  enum class Owner { none, mouse, finger };
  struct Slot : TouchSlot {
    Owner owner = Owner::none;
    SDL_FingerID finger = 0;
  };
  int find(Owner owner, SDL_FingerID finger) const;
  int claim(int preferred);
  void press(int slot, float x, float y);
  void lift(int slot, float x, float y);

  Slot slots_[kTouchPoints];
};

}  // namespace mk::sdl
