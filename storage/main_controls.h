// The main screen's objects of this area.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// Appends the save control and the song list button to the main screen's objects.
void add_song_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk
