// The main screen's objects of this area.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// Appends the rhythm's controls (quick slots are main_draw's) to the main screen's objects.
void add_rhythm_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk
