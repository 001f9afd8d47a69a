#include "jobs.h"

namespace mk::art {

void add_scale_pictures(Jobs&, const Inputs&) {}

}  // namespace mk::art
