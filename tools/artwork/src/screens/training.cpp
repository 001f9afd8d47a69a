#include "jobs.h"

namespace mk::art {

void add_training(Jobs&, const Inputs&) {}

}  // namespace mk::art
