// Zip extraction for the browser build: the archive's central directory is
// read here, deflated entries are inflated by fflate (the page loads it; under
// node it is required from the project's npm packages).
#include "platform/zip.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip_entry.h"

// Inflates raw deflate data into exactly out_len bytes; the number of bytes
// written, or -1 when the data is damaged or does not fit.
EM_JS(int, mk_web_inflate_raw, (const uint8_t* src_at, int src_len, uint8_t* out_at, int out_len), {
  try {
    var lib = (typeof fflate !== 'undefined') ? fflate : require('fflate');
    var src = HEAPU8.subarray(src_at, src_at + src_len);
    var got = lib.inflateSync(src, {out: new Uint8Array(out_len)});
    if (got.length !== out_len) return -1;
    HEAPU8.set(got, out_at);
    return got.length;
  } catch (e) {
    return -1;
  }
});

namespace mk {

namespace {

// An archive is read whole into memory: the online collection is a few
// megabytes; beyond the collection's own download cap it is refused.
constexpr size_t kMaxArchiveBytes = 256u << 20;
// The end record sits in the last 22 bytes plus a comment of up to 65535.
constexpr size_t kEndRecordSearch = 22 + 65535;

uint32_t u16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

uint32_t crc32(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : bytes) c = table[(c ^ ch) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

struct Entry {
  std::string name;
  uint32_t method = 0, crc = 0, packed = 0, size = 0, local = 0;
  bool link = false;
};

// The unpacked bytes of an entry, or false when it cannot be read whole.
bool unpack(const std::string& zip, const Entry& e, std::string& out) {
  const size_t l = e.local;
  if (l + 30 > zip.size() || u32(zip, l) != 0x04034b50u) return false;
  const size_t data = l + 30 + u16(zip, l + 26) + u16(zip, l + 28);
  if (data > zip.size() || e.packed > zip.size() - data) return false;
  out.assign(e.size, '\0');
  if (e.method == 0) {
    if (e.packed != e.size) return false;
    out.assign(zip, data, e.size);
  } else if (e.method == 8) {
    if (e.size > 0 &&
        mk_web_inflate_raw(reinterpret_cast<const uint8_t*>(zip.data() + data),
                           static_cast<int>(e.packed), reinterpret_cast<uint8_t*>(out.data()),
                           static_cast<int>(e.size)) != static_cast<int>(e.size))
      return false;
  } else {
    return false;  // other methods are not written by the app's servers
  }
  return crc32(out) == e.crc;
}

}  // namespace

// As the desktop's: the same limits, every entry unpacked into a hidden
// folder first and moved into place only when the whole archive came out.
int extract_zip(Storage& storage, std::string_view zip_path, std::string_view dest, std::string* error,
                const ZipLimits& limits) {
  auto fail = [&](std::string text) {
    if (error) *error = std::string(zip_path) + ": " + text;
    return 0;
  };
  auto real = storage.resolve(zip_path);
  if (!real) return fail("not in storage");
  std::error_code ec;
  auto file_size = std::filesystem::file_size(*real, ec);
  if (ec || file_size < 22) return fail("not a zip archive");
  if (file_size > kMaxArchiveBytes) return fail("larger than " + std::to_string(kMaxArchiveBytes) + " bytes");
  auto bytes = read_file(*real);
  if (!bytes) return fail("cannot be read");
  const std::string& zip = *bytes;

  size_t end = std::string::npos;
  const size_t lowest = zip.size() > kEndRecordSearch ? zip.size() - kEndRecordSearch : 0;
  for (size_t at = zip.size() - 22 + 1; at-- > lowest;)
    if (u32(zip, at) == 0x06054b50u) {
      end = at;
      break;
    }
  if (end == std::string::npos) return fail("not a zip archive");
  const uint32_t count = u16(zip, end + 10);
  if (count > limits.max_entries) return fail("more than " + std::to_string(limits.max_entries) + " entries");
  size_t at = u32(zip, end + 16);

  std::vector<Entry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 46 > zip.size() || u32(zip, at) != 0x02014b50u) return fail("entry " + std::to_string(i) + " cannot be read");
    Entry e;
    const uint32_t made_by = u16(zip, at + 4) >> 8;
    e.method = u16(zip, at + 10);
    e.crc = u32(zip, at + 16);
    e.packed = u32(zip, at + 20);
    e.size = u32(zip, at + 24);
    const size_t name_len = u16(zip, at + 28);
    const size_t skip = name_len + u16(zip, at + 30) + u16(zip, at + 32);
    const uint32_t attr = u32(zip, at + 38);
    e.local = u32(zip, at + 42);
    if (at + 46 + name_len > zip.size()) return fail("entry " + std::to_string(i) + " cannot be read");
    e.name = zip.substr(at + 46, name_len);
    at += 46 + skip;
    // Symbolic links (Unix mode in the external attributes) are not followed.
    e.link = made_by == 3 && ((attr >> 16) & 0170000) == 0120000;
    entries.push_back(std::move(e));
  }

  std::vector<ZipEntryName> names;
  for (const Entry& e : entries) names.push_back({e.name, e.link});
  std::int64_t total = 0;
  std::string why;
  // Declared sizes are checked before anything is inflated; the inflater
  // then gives exactly the declared bytes or fails.
  const int written = unpack_staged(storage, dest, names, [&](size_t i, std::string& out, std::string& reason) {
    const Entry& e = entries[i];
    const auto size = static_cast<std::int64_t>(e.size);
    total += size;
    if (size > limits.max_entry_bytes)
      reason = e.name + ": larger than " + std::to_string(limits.max_entry_bytes) + " bytes";
    else if (total > limits.max_total_bytes)
      reason = "the archive unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes";
    else if (size > limits.ratio_floor && size > static_cast<std::int64_t>(e.packed) * limits.max_ratio)
      reason = e.name + ": packed more than " + std::to_string(limits.max_ratio) + " to 1";
    else if (!unpack(zip, e, out))
      reason = e.name + ": damaged";
    else
      return true;
    return false;
  }, why);
  if (written == 0 && !why.empty()) return fail(why);
  if (error) error->clear();
  return written;
}

}  // namespace mk
