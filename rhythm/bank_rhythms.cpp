#include "rhythm/bank_rhythms.h"

#include "rhythm/rhythm_catalogue.h"

namespace mk {

std::vector<RhythmSound> bank_rhythms() {
  std::vector<RhythmSound> out;
  out.reserve(kRhythms);
  for (int s = 0; s < kRhythms; ++s)
    out.push_back({rhythm_english_name(s), rhythm_resource_name(kFirstRhythmNumber + s)});
  return out;
}

}  // namespace mk
