#include "jobs.h"

namespace mk::art {

void add_upload(Jobs&, const Inputs&) {}

}  // namespace mk::art
