#include "storage/main_controls.h"

namespace mk {

void add_song_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
