#include "performance/main_controls.h"

namespace mk {

void add_player_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
