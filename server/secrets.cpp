#include "server/secrets.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace mk::server {

namespace {

std::string hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += d[p[i] >> 4];
    out += d[p[i] & 15];
  }
  return out;
}

}  // namespace

bool same_secret(std::string_view a, std::string_view b) {
  // Digests of equal length are compared, so that neither the place of the
  // first difference nor the length of the secret shows in the time taken.
  unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
  return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

std::string random_token(int bytes) {
  std::vector<unsigned char> b(static_cast<size_t>(bytes));
  if (RAND_bytes(b.data(), bytes) != 1) throw std::runtime_error("no random bytes from the system");
  return hex(b.data(), b.size());
}

std::string sha256_hex(std::string_view text) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d);
  return hex(d, sizeof d);
}

}  // namespace mk::server
