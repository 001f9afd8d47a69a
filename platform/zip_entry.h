// What every zip extractor of the app shares: the rule for an entry's name,
// and unpacking through a staging folder so that an archive installs whole
// or not at all. Each extractor reads the entries' bytes its own way.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage.h"

namespace mk {

// The path an entry names inside the destination folder, in one spelling
// ("a//./b" and "a/b" are one file), or "" when it would leave the folder:
// absolute, a drive letter, a NUL, ".." above its start, or the folder itself.
std::string zip_entry_path(std::string_view name);

// An archive's entry as its directory lists it.
struct ZipEntryName {
  std::string name;   // as stored
  bool link = false;  // a symbolic link: never followed
};

// Reads entry `index`'s unpacked bytes, counting them against the archive's
// limits; false with the reason in `why`.
using ZipEntryReader = std::function<bool(size_t index, std::string& bytes, std::string& why)>;

// Unpacks the files of `entries` into a hidden folder of the storage root,
// then moves them under `dest` once every one came out, and makes the
// archive's empty folders. Names that would leave `dest` and links are
// skipped; a name met twice installs once, with its later bytes. Returns
// the number of files installed, or 0 with the reason in `why` (nothing is
// installed then).
int unpack_staged(Storage& storage, std::string_view dest, const std::vector<ZipEntryName>& entries,
                  const ZipEntryReader& read, std::string& why);

}  // namespace mk
