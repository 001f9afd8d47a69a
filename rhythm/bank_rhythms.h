// The rhythm catalogue as the sound bank renders it: each rhythm's label and
// the resource name of its loop, in catalogue order. The bank renderer sits
// below the app and gets the catalogue from here.
#pragma once

#include <vector>

#include "soundbank/rhythm_bank.h"

namespace mk {

std::vector<RhythmSound> bank_rhythms();

}  // namespace mk
