#include "rhythm/main_controls.h"

namespace mk {

void add_rhythm_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
