#include "jobs.h"

namespace mk::art {

void add_instrument_picker(Jobs&, const Inputs&) {}

}  // namespace mk::art
