// Writing JSON values for the scenario runner's output.
#pragma once

#include <string>
#include <string_view>

namespace mk {

// A JSON string literal, with control characters and quotes escaped; the
// text is UTF-8 and passes through as it is.
std::string json_string(std::string_view s);
// A JSON number: whole numbers without a fraction.
std::string json_number(double v);

}  // namespace mk
