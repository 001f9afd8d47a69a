/*
 * Turns SDL mouse, finger and keyboard events into touch slots and held keys that the app reads
 * once per frame. handle() looks up the slot a pointer owns or claims a free one, converts the
 * position to layout units through the Viewport, and lets press() and lift() record the change.
 * The slots carry that state from the events to snapshot(), which takes each of them in turn. Play
 * keys bypass the slots and go straight to the shared key state under their own source.
 */
#include "platform/sdl/input.h"

#include <SDL_touch.h>

#include "platform/computer_keys.h"

namespace mk::sdl {

namespace {

// The key index each scancode plays, -1 for none.
struct ScancodeKeys {
  int key[SDL_NUM_SCANCODES];
  // A name SDL does not know is skipped, so that key stays silent. If two names give the same
  // scancode, the later one wins.
  ScancodeKeys() {
    for (int& k : key) k = -1;
    for (const ComputerKey& c : kComputerKeys) {
      SDL_Scancode sc = SDL_GetScancodeFromName(c.name);
      if (sc != SDL_SCANCODE_UNKNOWN) key[sc] = c.key;
    }
  }
};

// The table is built on the first call and then kept. The range check comes before the lookup, so
// an out-of-range scancode gives -1, like a key that plays nothing.
int key_of(SDL_Scancode sc) {
  static const ScancodeKeys table;
  return sc >= 0 && sc < SDL_NUM_SCANCODES ? table.key[sc] : -1;
}

}  // namespace

// The finger id counts only for Owner::finger; the mouse has a single slot at most, so its callers
// pass 0. Gives -1 when that pointer holds nothing.
int SdlInput::find(Owner owner, SDL_FingerID finger) const {
  for (int i = 0; i < kTouchPoints; ++i)
    if (slots_[i].owner == owner && (owner != Owner::finger || slots_[i].finger == finger))
      return i;
  return -1;
}

// A free slot, `preferred` first. A slot lifted since the last snapshot is
// not reused before the snapshot reports the lift.
int SdlInput::claim(int preferred) {
  // Having no owner is not enough: after lift() the slot is ownerless but went_up is still set. A
  // finger that lands in the same frame as another's lift therefore gets a different slot.
  auto free_slot = [&](int i) {
    return slots_[i].owner == Owner::none && !slots_[i].went_up && !slots_[i].down;
  };
  // Fingers pass -1 and go straight to the search from slot 0 up.
  if (preferred >= 0 && free_slot(preferred)) return preferred;
  for (int i = 0; i < kTouchPoints; ++i)
    if (free_slot(i)) return i;
  return -1;
}

// The caller sets the owner first. went_down marks only the change from up to down, so pressing a
// slot that is already down just moves it.
void SdlInput::press(int i, float x, float y) {
  Slot& s = slots_[i];
  const bool fresh = !s.down;
  if (!s.down) s.went_down = true;
  s.down = true;
  s.x = x;
  s.y = y;
  // Runs inside event handling, ahead of the frame's snapshot, and after the slot holds the new
  // position.
  if (fresh && touch_down_now) touch_down_now(x, y);
}

void SdlInput::lift(int i, float x, float y) {
  Slot& s = slots_[i];
  s.x = x;
  s.y = y;
  // went_up outlives the owner, which is cleared below; it is what keeps claim() away from the
  // slot.
  if (s.down || s.went_down) s.went_up = true;
  s.down = false;
  s.owner = Owner::none;
}

// True means the event was of a kind handled here, even if it was ignored. Only keys that play
// nothing and other event types give false.
bool SdlInput::handle(const SDL_Event& e, const Viewport& view) {
  float x = 0, y = 0;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
      // The finger events already cover this touch; taking the mouse copy too would fill a second
      // slot.
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // made from a finger
      if (e.button.button != SDL_BUTTON_LEFT) return true;
      if (find(Owner::mouse, 0) >= 0) return true;
      int i = claim(0);
      if (i < 0) return true;
      view.point_to_layout(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
      slots_[i].owner = Owner::mouse;
      press(i, x, y);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      int i = find(Owner::mouse, 0);
      // No slot means the button is up, so plain hovering changes nothing.
      if (i < 0) return true;
      view.point_to_layout(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
      slots_[i].x = x;
      slots_[i].y = y;
      return true;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      int i = find(Owner::mouse, 0);
      // Reached when release_all() has already lifted the mouse while the button was still held.
      if (i < 0) return true;
      view.point_to_layout(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
      lift(i, x, y);
      return true;
    }
    case SDL_FINGERDOWN: {
      if (find(Owner::finger, e.tfinger.fingerId) >= 0) return true;
      int i = claim(-1);
      if (i < 0) return true;  // three points are in use
      view.fraction_to_layout(e.tfinger.x, e.tfinger.y, x, y);
      slots_[i].owner = Owner::finger;
      slots_[i].finger = e.tfinger.fingerId;
      press(i, x, y);
      return true;
    }
    case SDL_FINGERMOTION: {
      int i = find(Owner::finger, e.tfinger.fingerId);
      if (i < 0) return true;
      view.fraction_to_layout(e.tfinger.x, e.tfinger.y, x, y);
      slots_[i].x = x;
      slots_[i].y = y;
      return true;
    }
    case SDL_FINGERUP: {
      int i = find(Owner::finger, e.tfinger.fingerId);
      if (i < 0) return true;
      view.fraction_to_layout(e.tfinger.x, e.tfinger.y, x, y);
      lift(i, x, y);
      return true;
    }
    case SDL_KEYDOWN: {
      const int k = key_of(e.key.keysym.scancode);
      if (k < 0) return false;
      // Key repeat starts nothing; with Ctrl, Alt or the system key held the
      // key is a shortcut, not a note.
      if (e.key.repeat || (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) return true;
      keys.press(KeySource::computer_keyboard, k);
      return true;
    }
    case SDL_KEYUP: {
      const int k = key_of(e.key.keysym.scancode);
      if (k < 0) return false;
      // Modifiers are not checked here, so a note started plainly still ends if Ctrl went down
      // before the key came up.
      keys.release(KeySource::computer_keyboard, k);
      return true;
    }
    default:
      return false;
  }
}

void SdlInput::release_all() {
  keys.release_all(KeySource::computer_keyboard);
  // Each held slot is lifted at its last known position, as there is no event to give a new one.
  for (int i = 0; i < kTouchPoints; ++i)
    if (slots_[i].down || slots_[i].went_down) lift(i, slots_[i].x, slots_[i].y);
}

TouchSnapshot SdlInput::snapshot() {
  TouchSnapshot out{};
  // A slot's index is its touch point number, so a finger keeps the same number from press to
  // lift.
  for (int i = 0; i < kTouchPoints; ++i) out[static_cast<size_t>(i)] = slots_[i].take();
  return out;
}

}  // namespace mk::sdl
