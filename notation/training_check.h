// The training view's check of a touched key. The keyboard hands it every
// key a finger is on. In the by-hand training, while notes are on the screen,
// it decides on the touch itself: a fresh touch of the primary finger on the
// key of the lowest waiting note hits that note (and goes on with the song);
// any other touch is silent. Otherwise it marks the key held.
#pragma once

#include "core/app.h"

namespace mk {

void check_kkknotat3(App& app, int key);
// The same for a key held from the computer keyboard or MIDI: `fresh` says
// whether it went down in this frame (as a fresh touch of the primary finger).
void check_kkknotat3(App& app, int key, bool fresh);
// Whether the by-hand training decides on touched keys now (a touched key is
// then not simply marked held).
bool training_decides_keys(App& app);

}  // namespace mk
