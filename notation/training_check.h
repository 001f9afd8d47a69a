// The training view's check of a touched key. The keyboard hands it every
// key a finger is on; outside the by-hand training it marks the key held.
#pragma once

#include "core/app.h"

namespace mk {

void check_kkknotat3(App& app, int key);

}  // namespace mk
