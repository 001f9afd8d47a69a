// Plain values from outside: decimal numbers and well-formed UTF-8. Base64
// is the app's own (platform/storage.h).
#pragma once

#include <optional>
#include <string_view>

namespace mk::server {

// A plain decimal number without sign or spaces, up to `max`.
std::optional<long long> plain_number(std::string_view text, long long max);

// Well-formed UTF-8.
bool valid_utf8(std::string_view text);

}  // namespace mk::server
