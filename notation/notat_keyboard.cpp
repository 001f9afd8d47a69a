#include "notation/notat_keyboard.h"

#include "notation/notat_player.h"
#include "notation/smbl.h"
#include "performance/grid.h"
#include "performance/pause.h"

namespace mk {

int notat_key_at(float x, float y) {
  if (y > kWhiteBandTop && y < 716) {
    for (int k = 0; k < 15; ++k)
      if (x > 3 + kWhiteKeyWidth * k && x < 89 + kWhiteKeyWidth * k) return k;
    return -1;
  }
  if (y > kBlackBandTop && y < kWhiteBandTop) {
    for (int j = 0; j < 10; ++j)
      if (x > kBlackLeft[j] && x < kBlackLeft[j] + kBlackKeyWidth) return 15 + j;
  }
  return -1;
}

void Keis_Control_Notat::create() {
  Keis_Control::create();
  plays_on_arrival_ = false;  // a by-hand press sounds only when it takes the head
  app.MouseNo = 1;
  slot_key_.fill(-1);
  held_took_.fill(false);
}

// The caller has checked that notatlist0 is not empty. Both queues lose their front together,
// since equal positions describe the same note.
void Keis_Control_Notat::take_head(int slot, int k) {
  if (slot >= 0) slot_key_[static_cast<size_t>(slot)] = k;
  app.KeySub[static_cast<size_t>(k)] = 1;
  const int serial = app.notatlist1.empty() ? 0 : app.notatlist1.front();
  app.notatlist0.erase(app.notatlist0.begin());
  if (!app.notatlist1.empty()) app.notatlist1.erase(app.notatlist1.begin());
  if (ObjSmbl* s = find_smbl(app, serial)) runtime().remove_object(*s);
  app.notatplay = 1;
  resume_event(app);
}

void Keis_Control_Notat::step() {
  for (int& v : app.KeySub)
    if (v != 2) v = 0;

  const bool automatic = notat_automatic(app);
  const TouchSnapshot& touches = runtime().touches();
  // MouseNo can count past the touch points the device has; only real slots
  // are read.
  for (int i = 0; i < app.MouseNo && i < kTouchPoints; ++i) {
    const TouchPoint& p = touches[static_cast<size_t>(i)];
    if (p.pressed) app.MouseNo += 1;
    if (p.released) {
      if (app.MouseNo > 1) app.MouseNo -= 1;
      slot_key_[static_cast<size_t>(i)] = -1;
    }
    if (!p.held) continue;
    const int k = notat_key_at(p.x, p.y);
    if (k < 0) continue;
    if (automatic) {
      app.KeySub[static_cast<size_t>(k)] = 1;
    } else if (!app.notatlist0.empty() && app.notatlist0.front() == k &&
               slot_key_[static_cast<size_t>(i)] != k) {
      take_head(i, k);
    }
  }
  // Keys held from the computer keyboard or MIDI: each is a finger of its
  // own on its key. By hand, a held key takes the head as soon as it is the
  // key of the head, once per hold.
  const HeldKeySnapshot& held = runtime().held_keys();
  for (int k = 0; k < kKeys; ++k) {
    const size_t kk = static_cast<size_t>(k);
    if (!held[kk].held || held[kk].pressed) held_took_[kk] = false;
    if (!held[kk].held) continue;
    if (automatic) {
      app.KeySub[kk] = 1;
    } else if (!held_took_[kk] && !app.notatlist0.empty() && app.notatlist0.front() == k) {
      held_took_[kk] = true;
      take_head(-1, k);
    }
  }

  const double now = app.now();
  for (int k = 0; k < kKeys; ++k) {
    const size_t kk = static_cast<size_t>(k);
    if (app.KeySub[kk] == 1 && app.OldKey[kk] == 0) {
      notat_note_on(app, k);
      app.OldKey[kk] = 1;
      if (automatic) make_smbl(app, k);
      if (app.record == 1) grid_write_press(app, k, now);
    } else if (app.KeySub[kk] == 0 && app.OldKey[kk] == 1) {
      notat_note_off(app, k);
      if (app.record == 1) grid_write_release(app, k, now);
    }
    if (app.KeySub[kk] == 0) app.OldKey[kk] = 0;
  }
}

}  // namespace mk
