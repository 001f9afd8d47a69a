// The main screen's objects of this area.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// Appends the two library buttons to the main screen's objects.
void add_library_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk
