#include "jobs.h"

namespace mk::art {

void add_rhythm_picker(Jobs&, const Inputs&) {}

}  // namespace mk::art
