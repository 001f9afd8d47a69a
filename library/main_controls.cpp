#include "library/main_controls.h"

namespace mk {

void add_library_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
