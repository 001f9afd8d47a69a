// Reads and writes any app-state variable by its name, for the scenario
// runner and for debugging. Arrays are addressed by index ("KeySub[3]");
// PlayArray reads as an array of rows. Values print as JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app.h"

namespace mk {

// Every variable name the registry knows, in a stable order.
const std::vector<std::string>& state_names();
bool is_state_name(const std::string& name);

// The JSON value of a variable, or of one element with index >= 0. Nothing
// when the name is unknown or the index is out of range.
std::optional<std::string> read_state(App& app, const std::string& name, int index = -1);

// Sets a variable (or one element) from text: numbers as decimal text, texts
// as they are, sound entries by sound name. Returns "" or an error message.
std::string write_state(App& app, const std::string& name, int index, const std::string& value);

}  // namespace mk
