#include "jobs.h"

namespace mk::art {

void add_maqam_picker(Jobs&, const Inputs&) {}

}  // namespace mk::art
