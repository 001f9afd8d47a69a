/*
 * Extracts an archive with libzip in two stages. The directory is listed first, giving names and
 * link flags to unpack_staged; that function then calls back into read_entry for the files it
 * accepts, which streams the bytes under the limits. One running total is shared by all those
 * reads, and the archive handle stays open until extraction has finished.
 */
#include "platform/zip.h"

#include <zip.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/zip_entry.h"

namespace mk {

namespace {

// Unix archives keep the file mode in the upper 16 bits: mode 0120777 masked with 0170000 leaves
// 0120000, a symbolic link. Where the attributes cannot be read, the entry counts as no link.
bool is_link(zip_t* za, zip_uint64_t i) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  return zip_file_get_external_attributes(za, i, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX &&
         ((attr >> 16) & 0170000) == 0120000;
}

struct ZipCloser {
  // Discarding closes the archive without writing anything back.
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct EntryCloser {
  void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};

// Reads one entry in pieces, counting against the limits; the declared size
// only serves to refuse early.
bool read_entry(zip_t* za, zip_uint64_t i, const zip_stat_t& st, const ZipLimits& limits, std::int64_t& total,
                std::string& bytes, std::string& error) {
  const std::string name = st.name;
  if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(limits.max_entry_bytes)) {
    error = name + ": larger than " + std::to_string(limits.max_entry_bytes) + " bytes";
    return false;
  }
  // With no packed size known this stays 0, so the ratio test refuses the entry once it passes
  // ratio_floor.
  std::int64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<std::int64_t>(st.comp_size) : 0;
  std::unique_ptr<zip_file_t, EntryCloser> zf(zip_fopen_index(za, i, 0));
  if (!zf) {
    error = name + ": " + zip_strerror(za);
    return false;
  }
  // The caller reuses one buffer for successive entries.
  bytes.clear();
  char buf[65536];
  while (true) {
    zip_int64_t got = zip_fread(zf.get(), buf, sizeof buf);
    if (got < 0) {
      error = name + ": " + zip_file_strerror(zf.get());
      return false;
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<size_t>(got));
    total += got;
    const auto out = static_cast<std::int64_t>(bytes.size());
    // Tested after each piece, so at most one 64 KiB buffer is held beyond the limit.
    if (out > limits.max_entry_bytes) {
      error = name + ": larger than " + std::to_string(limits.max_entry_bytes) + " bytes";
      return false;
    }
    if (total > limits.max_total_bytes) {
      error = "the archive unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes";
      return false;
    }
    // With the default limits, 10,000 packed bytes may give 2,000,000; 5,000 would allow
    // 1,000,000, but the floor lets them reach 1,048,576.
    if (out > limits.ratio_floor && out > packed * limits.max_ratio) {
      error = name + ": packed more than " + std::to_string(limits.max_ratio) + " to 1";
      return false;
    }
  }
  return true;
}

}  // namespace

int extract_zip(Storage& storage, std::string_view zip_path, std::string_view dest, std::string* error,
                const ZipLimits& limits) {
  std::string why;
  auto fail = [&](std::string text) {
    if (error) *error = std::string(zip_path) + ": " + text;
    return 0;
  };
  auto real = storage.resolve(zip_path);
  if (!real) return fail("not in storage");
  int err = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(real->c_str(), ZIP_RDONLY, &err));
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return fail(text);
  }
  const zip_int64_t n = zip_get_num_entries(za.get(), 0);
  if (n < 0 || n > limits.max_entries)
    return fail("more than " + std::to_string(limits.max_entries) + " entries");

  std::vector<ZipEntryName> entries;
  std::vector<zip_stat_t> stats;
  for (zip_int64_t i = 0; i < n; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return fail("entry " + std::to_string(i) + " cannot be read");
    // Both vectors get one element per archive entry, links and folders included, so a position in
    // either is also the libzip index.
    entries.push_back({st.name, is_link(za.get(), index)});
    stats.push_back(st);
  }
  std::int64_t total = 0;
  const int written = unpack_staged(storage, dest, entries, [&](size_t i, std::string& bytes, std::string& reason) {
    return read_entry(za.get(), static_cast<zip_uint64_t>(i), stats[i], limits, total, bytes, reason);
  }, why);
  // Zero with no reason means the archive held nothing to install, which counts as success.
  if (written == 0 && !why.empty()) return fail(why);
  if (error) error->clear();
  return written;
}

}  // namespace mk
