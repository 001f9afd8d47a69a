// Request bodies and queries of the library's requests: form fields, base64,
// and the comparison of secrets.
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

// Standard base64 (RFC 4648) with padding and no line breaks; nothing for
// any other text.
std::optional<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

// A plain decimal number without sign or spaces, up to `max`.
std::optional<long long> plain_number(std::string_view text, long long max);

// Equal texts, in a time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

// Well-formed UTF-8.
bool valid_utf8(std::string_view text);

}  // namespace mk::server
