// Form bodies and queries of the library's requests: "a=1&b=2" into fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mk::server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=2": fields in order; each value percent-decoded, "+" as a space
// unless `raw_plus` names the field (the upload's base64 text is sent as it
// is, and its "+" is a "+"). Linear in the length.
FormFields parse_form(std::string_view body, std::string_view raw_plus = "");
// The first field of that name.
std::optional<std::string> form_field(const FormFields& fields, std::string_view name);

}  // namespace mk::server
