// The key labels after Sambl (1 letter names, 2 solfege, 0 none), each on or
// under its key: drawn by every screen that shows the keyboard.
#pragma once

#include "core/app.h"

namespace mk {

void draw_key_labels(App& app);

}  // namespace mk
