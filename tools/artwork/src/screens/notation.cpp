#include "jobs.h"

namespace mk::art {

void add_notation(Jobs&, const Inputs&) {}

}  // namespace mk::art
