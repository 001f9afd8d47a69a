/*
 * Maps the page's pointers onto a fixed set of touch slots and passes key events to the shared key
 * state. handle() finds the slot a pointer owns or claims one on a press, and updates it;
 * snapshot() takes every slot's state once per call.
 */
#include "platform/web/input.h"

#include "platform/computer_keys.h"

namespace mk::web {

int WebInput::find(PointerKind kind, int id) const {
  for (int i = 0; i < kTouchPoints; ++i)
    if (slots_[i].owned && slots_[i].kind == kind && slots_[i].id == id) return i;
  return -1;
}

// A free slot, `preferred` first; a slot lifted since the last snapshot is
// not reused before the snapshot reports the lift.
int WebInput::claim(int preferred) const {
  auto free_slot = [&](int i) { return !slots_[i].owned && !slots_[i].went_up && !slots_[i].down; };
  if (preferred >= 0 && free_slot(preferred)) return preferred;
  for (int i = 0; i < kTouchPoints; ++i)
    if (free_slot(i)) return i;
  return -1;
}

void WebInput::handle(PointerKind kind, int id, PointerPhase phase, float x, float y) {
  int i = find(kind, id);
  switch (phase) {
    case PointerPhase::down: {
      // A second press from a pointer that already holds a slot changes nothing.
      if (i >= 0) return;
      i = claim(kind == PointerKind::mouse ? 0 : -1);
      if (i < 0) return;  // three points are in use
      Slot& s = slots_[i];
      s.owned = true;
      s.kind = kind;
      s.id = id;
      s.went_down = true;
      s.down = true;
      s.x = x;
      s.y = y;
      // Called after the slot is filled, within the page's event rather than at the next snapshot.
      if (touch_down_now) touch_down_now(x, y);
      return;
    }
    case PointerPhase::move:
      if (i < 0) return;
      slots_[i].x = x;
      slots_[i].y = y;
      return;
    case PointerPhase::up: {
      if (i < 0) return;
      Slot& s = slots_[i];
      s.x = x;
      s.y = y;
      // went_down is left set, so a tap that ends before the next snapshot still shows its press.
      if (s.down || s.went_down) s.went_up = true;
      s.down = false;
      s.owned = false;
      return;
    }
  }
}

bool WebInput::key(std::string_view name, bool down, bool repeat, bool modifier) {
  const int k = computer_key_index(name);
  if (k < 0) return false;
  if (!down) {
    // A release ignores the modifier, so a key pressed before Ctrl went down doesn't stay held.
    keys.release(KeySource::computer_keyboard, k);
  } else if (!repeat && !modifier) {
    keys.press(KeySource::computer_keyboard, k);
  }
  return true;
}

void WebInput::release_all() {
  for (auto& s : slots_) {
    if (s.down || s.went_down) s.went_up = true;
    s.down = false;
    s.owned = false;
  }
  keys.release_all();
}

TouchSnapshot WebInput::snapshot() {
  TouchSnapshot out{};
  for (int i = 0; i < kTouchPoints; ++i) out[static_cast<size_t>(i)] = slots_[i].take();
  return out;
}

}  // namespace mk::web
