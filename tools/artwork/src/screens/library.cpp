#include "jobs.h"

namespace mk::art {

void add_library(Jobs&, const Inputs&) {}

}  // namespace mk::art
