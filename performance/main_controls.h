// The recorder's and the player's controls on the main screen.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// Appends the main screen's record, play, pause and stop controls and the
// seek bar (which draws the progress bar).
void add_player_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk
