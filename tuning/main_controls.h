// The tuning's controls on the main screen, and the maqam picker screen.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// Appends the main screen's maqam button, maqam switch and quarter-tone
// toggles (with their marks and the maqam picture).
void add_tuning_objects(App& app, std::vector<ObjectFactory>& objects);

// The maqam picker screen `mkamat`.
ScreenDef mkamat_screen(App& app);

}  // namespace mk
