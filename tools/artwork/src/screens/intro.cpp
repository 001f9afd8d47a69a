#include "jobs.h"

namespace mk::art {

void add_intro(Jobs&, const Inputs&) {}

}  // namespace mk::art
