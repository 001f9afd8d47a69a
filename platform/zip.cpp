#include "platform/zip.h"

#include <zip.h>

#include "platform/zip_entry.h"

#include <string>

namespace mk {

int extract_zip(Storage& storage, std::string_view zip_path, std::string_view dest) {
  auto real = storage.resolve(zip_path);
  if (!real) return 0;
  int err = 0;
  zip_t* za = zip_open(real->c_str(), ZIP_RDONLY, &err);
  if (!za) return 0;
  int written = 0;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  std::string prefix(dest);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      continue;
    std::string name = st.name;
    if (!safe_zip_entry(name)) continue;
    // Symbolic links (Unix mode in the external attributes) are not followed.
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &attr) == 0 &&
        opsys == ZIP_OPSYS_UNIX && ((attr >> 16) & 0170000) == 0120000)
      continue;
    if (name.back() == '/' || name.back() == '\\') {
      storage.make_folder(prefix + name);
      continue;
    }
    zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!zf) continue;
    std::string bytes;
    if (st.valid & ZIP_STAT_SIZE) bytes.reserve(static_cast<size_t>(st.size));
    char buf[65536];
    zip_int64_t got;
    bool ok = true;
    while ((got = zip_fread(zf, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(got));
    if (got < 0) ok = false;
    zip_fclose(zf);
    if (ok && storage.write_text(prefix + name, bytes)) ++written;
  }
  zip_discard(za);
  return written;
}

}  // namespace mk
