// The scenario runner's intonation commands:
//   intonation NAME      choose a built-in system or a Scala file of the tunings folder
//   intonation           print the intonation in use and every key's cents
//   cents CLASS VALUE    the lowered form of CLASS (C .. B) at VALUE cents from its natural
//   cents natural CLASS VALUE   the natural of CLASS at VALUE cents from 12-EDO
//   cents reset          clear every class's cents set by hand
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/app.h"

namespace mk {

// The command's error ("" for none), or nothing when the line is not one of
// these commands.
std::optional<std::string> run_intonation_command(App& app, const std::vector<std::string>& words,
                                                  std::ostream& out);

}  // namespace mk
