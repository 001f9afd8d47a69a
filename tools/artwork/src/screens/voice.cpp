#include "jobs.h"

namespace mk::art {

void add_voice(Jobs&, const Inputs&) {}

}  // namespace mk::art
