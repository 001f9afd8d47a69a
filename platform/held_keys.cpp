/*
 * Merges key presses from several sources into one state per key and frame. press() and release()
 * change only the slot of their own source, and snapshot() combines the slots. `down` follows the
 * key at once, while `went_down` stays set until the next snapshot, so a short tap is not lost.
 */
#include "platform/held_keys.h"

#include <algorithm>

namespace mk {

namespace {
bool valid(KeySource s, int key) {
  const int i = static_cast<int>(s);
  return i >= 0 && i < kKeySources && key >= 0 && key < kHeldKeys;
}
}  // namespace

bool HeldKeys::press(KeySource source, int key, float velocity) {
  if (!valid(source, key)) return false;
  Slot& s = slots_[static_cast<int>(source)][key];
  if (s.down) return false;
  s.down = true;
  s.went_down = true;
  s.velocity = std::clamp(velocity, 0.0f, 1.0f);
  // Runs after the slot is updated, so holds() is already true inside the hook, which gets the
  // clamped velocity.
  if (pressed_now) pressed_now(key, s.velocity);
  return true;
}

bool HeldKeys::release(KeySource source, int key) {
  if (!valid(source, key)) return false;
  Slot& s = slots_[static_cast<int>(source)][key];
  if (!s.down) return false;
  s.down = false;
  return true;
}

void HeldKeys::release_all(KeySource source) {
  // release() leaves `went_down` alone, so a press not yet seen still appears in the next
  // snapshot.
  for (int k = 0; k < kHeldKeys; ++k) release(source, k);
}

void HeldKeys::release_all() {
  for (int s = 0; s < kKeySources; ++s) release_all(static_cast<KeySource>(s));
}

bool HeldKeys::holds(KeySource source, int key) const {
  return valid(source, key) && slots_[static_cast<int>(source)][key].down;
}

HeldKeySnapshot HeldKeys::snapshot() {
  HeldKeySnapshot out{};
  for (int k = 0; k < kHeldKeys; ++k) {
    HeldKey& h = out[static_cast<size_t>(k)];
    float pressed_velocity = 0, held_velocity = 0;
    for (Slot(&per_source)[kHeldKeys] : slots_) {
      Slot& s = per_source[k];
      if (s.went_down) {
        // A tap between two frames is held in this snapshot and let go in
        // the next.
        h.pressed = true;
        pressed_velocity = std::max(pressed_velocity, s.velocity);
        s.went_down = false;
      } else if (s.down) {
        held_velocity = std::max(held_velocity, s.velocity);
      } else {
        continue;
      }
      h.held = true;
    }
    // A new press outranks keys already held: held at 0.9 and pressed elsewhere at 0.4 gives 0.4
    // in this frame and 0.9 in the next, if both stay down.
    if (h.held) h.velocity = h.pressed ? pressed_velocity : held_velocity;
    h.released = was_held_[k] && !h.held;
    was_held_[k] = h.held;
  }
  return out;
}

}  // namespace mk
