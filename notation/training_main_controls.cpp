#include "notation/training_main_controls.h"

namespace mk {

void add_training_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
