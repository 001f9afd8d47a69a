// Zips for tests, written by hand so that every build (the WebAssembly one
// has no libzip) makes the same archives: stored entries, UTF-8 names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mk::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

inline uint32_t zip_crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : bytes) {
    c ^= ch;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// The bytes of a zip of the entries (name, bytes), stored without
// compression; the entries named in `links` are marked as symbolic links.
inline std::string stored_zip(const ZipEntries& entries, const std::vector<std::string>& links = {}) {
  auto put16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  std::string out, central;
  for (const auto& [name, bytes] : entries) {
    const uint32_t crc = zip_crc32(bytes), size = static_cast<uint32_t>(bytes.size());
    const uint32_t offset = static_cast<uint32_t>(out.size());
    put32(out, 0x04034b50u);
    put16(out, 20), put16(out, 0x0800), put16(out, 0), put16(out, 0), put16(out, 0);
    put32(out, crc), put32(out, size), put32(out, size);
    put16(out, static_cast<uint32_t>(name.size())), put16(out, 0);
    out += name;
    out += bytes;
    put32(central, 0x02014b50u);
    put16(central, 0x0314), put16(central, 20), put16(central, 0x0800), put16(central, 0);
    put16(central, 0), put16(central, 0);
    put32(central, crc), put32(central, size), put32(central, size);
    put16(central, static_cast<uint32_t>(name.size())), put16(central, 0), put16(central, 0);
    bool link = false;
    for (const auto& l : links) link = link || l == name;
    put16(central, 0), put16(central, 0), put32(central, (link ? 0120777u : 0100644u) << 16);
    put32(central, offset);
    central += name;
  }
  const uint32_t cd_offset = static_cast<uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50u);
  put16(out, 0), put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size())), put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(central.size())), put32(out, cd_offset), put16(out, 0);
  return out;
}

}  // namespace mk::test
