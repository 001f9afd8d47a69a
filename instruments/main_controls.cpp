#include "instruments/main_controls.h"

namespace mk {

void add_instrument_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
