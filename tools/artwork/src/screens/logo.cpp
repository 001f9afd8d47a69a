#include "jobs.h"

namespace mk::art {

void add_logo(Jobs&, const Inputs&) {}

}  // namespace mk::art
