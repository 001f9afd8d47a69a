#include "notation/main_controls.h"

namespace mk {

void add_notation_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
