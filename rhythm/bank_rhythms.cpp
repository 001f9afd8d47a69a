/*
 * Pairs the English label of each catalogue index with the resource name of rhythm number 377 +
 * index.
 */
#include "rhythm/bank_rhythms.h"

#include "rhythm/rhythm_catalogue.h"

namespace mk {

std::vector<std::pair<std::string, std::string>> bank_rhythms() {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(kRhythms);
  for (int s = 0; s < kRhythms; ++s)
    out.emplace_back(rhythm_english_name(s), rhythm_resource_name(kFirstRhythmNumber + s));
  return out;
}

}  // namespace mk
