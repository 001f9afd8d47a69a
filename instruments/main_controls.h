// The main screen's objects of this area.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// Appends the sound modifiers' controls to the main screen's objects.
void add_instrument_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk
