// The rhythm catalogue as the sound bank renders it: each rhythm's English
// label and the resource name of its loop, in catalogue order. The bank
// renderer sits below the app and is handed these.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mk {

std::vector<std::pair<std::string, std::string>> bank_rhythms();

}  // namespace mk
