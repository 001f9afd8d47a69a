// Secrets of the server: comparing them, making random ones, and the digest
// under which a secret is kept (a session is stored only as its digest).
#pragma once

#include <string>
#include <string_view>

namespace mk::server {

// Equal texts, in a time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

// `bytes` random bytes from the system's generator, as hex digits.
std::string random_token(int bytes = 32);

// SHA-256 of `text` as hex digits.
std::string sha256_hex(std::string_view text);

}  // namespace mk::server
