#include "jobs.h"

namespace mk::art {

void add_song_list(Jobs&, const Inputs&) {}

}  // namespace mk::art
