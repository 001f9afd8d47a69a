#include "voice/main_controls.h"

namespace mk {

void add_voice_objects(App&, std::vector<ObjectFactory>&) {}

}  // namespace mk
