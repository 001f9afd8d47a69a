/*
 * Stores and checks the cache's record as plain text. record_file measures one file,
 * write_manifest saves the stamp with such measurements, and read_manifest parses the same line
 * layout back. The three share no state, and each reports failure by returning false.
 */
#include "soundbank/bank_manifest.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace mk {

bool read_manifest(const std::string& path, BankManifest* out) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxManifestBytes) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return false;
  BankManifest m;
  m.stamp = line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string name, crc;
    FileRecord r;
    // Eight hex digits at most fit 32 bits, so stoul below neither throws nor loses bits. One bad
    // line rejects the whole manifest and leaves *out untouched.
    if (!(fields >> name >> r.size >> crc) || crc.size() > 8 ||
        crc.find_first_not_of("0123456789abcdef") != std::string::npos)
      return false;
    r.crc = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
    m.files[name] = r;
  }
  *out = std::move(m);
  return true;
}

bool write_manifest(const std::string& path, const BankManifest& manifest, std::string* error) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << manifest.stamp << "\n";
    for (const auto& [name, r] : manifest.files) {
      char crc[16];
      std::snprintf(crc, sizeof crc, "%08x", r.crc);
      out << name << ' ' << r.size << ' ' << crc << "\n";
    }
    // Closing flushes the buffer, so a full disk shows in the check below, before the rename
    // replaces the old manifest.
    out.close();
    if (!out) {
      if (error) *error = "cannot write " + part;
      std::error_code ec;
      fs::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    if (error) *error = "cannot write " + path + ": " + ec.message();
    fs::remove(part, ec);
    return false;
  }
  return true;
}

bool record_file(const std::string& path, FileRecord* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> buffer(1 << 16);
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet its bytes count: 70000
    // bytes arrive as 65536, then 4464.
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    size += static_cast<uint64_t>(got);
  }
  if (in.bad()) return false;
  out->size = size;
  out->crc = static_cast<uint32_t>(crc);
  return true;
}

}  // namespace mk
