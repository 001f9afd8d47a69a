// The training view's check of a touched key. The keyboard hands it every
// key a finger is on. In the by-hand training, while notes are on the screen,
// it decides on the touch itself: a fresh touch of the primary finger on the
// key of the lowest waiting note hits that note (and goes on with the song);
// any other touch is silent. Otherwise it marks the key held.
#pragma once

#include "core/app.h"

namespace mk {

void check_kkknotat3(App& app, int key);

}  // namespace mk
