// Held play-keys: the 25 keys of the keyboard held from sources other than
// touch (the computer keyboard, MIDI). The frame step of the keyboard treats
// a held key exactly as a finger held on that key: note-on, release fade,
// recording, training checks, both voices.
//
// Every source keeps its own state, so a press from one source and a
// release from another do not clash: a key is held while any source holds
// it. A press carries a velocity, the note's gain factor 0..1 (1 for the
// computer keyboard). As with touch, events collected between two frames
// become one snapshot per frame: a press and a release between two frames
// give one frame pressed (and held) and the next released.
//
// How a source plugs in (the computer keyboard of the desktop input does
// this; a MIDI input does the same):
//   - give it its own `KeySource` value below;
//   - on the frame loop's thread, call press(source, key, velocity) for a
//     key going down and release(source, key) for it going up; a press of a
//     key the source already holds is a repeat and is ignored (the call
//     returns false);
//   - call release_all(source) when the source goes away or loses its
//     events (focus lost, device unplugged, a dialog takes the input);
//   - a source whose events arrive on another thread (a MIDI callback)
//     queues them and hands them over on the frame loop's thread, between
//     frames, as soon as it can: press() runs `pressed_now` at once, which
//     starts the note before the next frame (the latency fast path).
#pragma once

#include <array>
#include <functional>

namespace mk {

constexpr int kHeldKeys = 25;  // key index 0..24, as the touch keyboard

enum class KeySource { computer_keyboard = 0, midi = 1 };
constexpr int kKeySources = 2;

struct HeldKey {
  bool held = false;      // some source holds the key in this frame
  bool pressed = false;   // a source pressed it in this frame
  bool released = false;  // it was let go in this frame (no source holds it)
  float velocity = 1;     // gain factor of the latest press, 0..1
};

using HeldKeySnapshot = std::array<HeldKey, kHeldKeys>;

class HeldKeys {
 public:
  // A key goes down from `source`; false for a repeat (already held by that
  // source) or a key outside 0..24. Velocity is clamped to 0..1.
  bool press(KeySource source, int key, float velocity = 1);
  // The key goes up from `source`; false when that source did not hold it.
  bool release(KeySource source, int key);
  // Lets go every key `source` holds, or every key of every source.
  void release_all(KeySource source);
  void release_all();

  // Whether `source` holds the key now (between frames too).
  bool holds(KeySource source, int key) const;

  // The runtime takes one snapshot per frame.
  HeldKeySnapshot snapshot();

  // Runs inside press() for a new press, before the next frame: the keyboard
  // starts the note at once when it may (the frame step then finds the key
  // sounding). Empty by default.
  std::function<void(int key, float velocity)> pressed_now;

 private:
  struct Slot {
    bool down = false;
    bool went_down = false;  // since the last snapshot
    float velocity = 1;
  };
  Slot slots_[kKeySources][kHeldKeys];
  bool was_held_[kHeldKeys] = {};
};

}  // namespace mk
