// Zip extraction into the app's storage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/storage.h"

namespace mk {

// What an archive may hold. The song collections are a few hundred song
// files of some kilobytes each; the largest collection the library lists
// (100,000 songs) fits these with room to spare, a zip bomb does not.
struct ZipLimits {
  // Entries in the central directory: the largest collection's song files
  // and folders twice over.
  std::int64_t max_entries = 250000;
  // One unpacked file: a song file is kilobytes, a picture a few megabytes.
  std::int64_t max_entry_bytes = 16ll << 20;
  // All files together: 100,000 song files of 10 KB.
  std::int64_t max_total_bytes = 1ll << 30;
  // Unpacked bytes per packed byte of one entry; song text packs about 5:1,
  // a bomb 1000:1. Entries under `ratio_floor` bytes are not held to it.
  std::int64_t max_ratio = 200;
  std::int64_t ratio_floor = 1ll << 20;
};

// Unpacks the storage file `zip_path` into the storage folder `dest` ("" for
// the storage root). Entries whose path would leave `dest` (absolute paths,
// "..") and links are skipped. Declared sizes are not trusted: every entry is
// read in pieces and counted against the limits. The files are unpacked into
// a hidden folder first and moved into place only when the whole archive
// came out, so a damaged or refused archive installs nothing and keeps what
// was there. Returns the number of files written; 0 (with the reason in
// `error`) when the archive cannot be read or is refused.
int extract_zip(Storage& storage, std::string_view zip_path, std::string_view dest,
                std::string* error = nullptr, const ZipLimits& limits = {});

// The hidden folders of extractions that were cut short start with this.
inline constexpr std::string_view kZipStagingPrefix = ".unzip-";

}  // namespace mk
