#include "library/collection_install.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/zip.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

// Moves every file under `from` to the same place under `to`, replacing
// files there and leaving the others. False at the first file that fails.
bool move_files_over(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return true;  // the zip held no such folder
  // Listed first: the folder is not changed while it is walked.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_symlink(ec) && it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) return false;
  for (const fs::path& file : files) {
    const fs::path dest = to / file.lexically_relative(from);
    fs::create_directories(dest.parent_path(), ec);
    if (ec) return false;
    fs::rename(file, dest, ec);
    if (ec) return false;
  }
  return true;
}

}  // namespace

bool install_collection(Storage& storage, std::string_view zip, std::string_view staging,
                        std::string_view page_folder, std::string* why) {
  storage.remove_folder(staging);
  const int files = extract_zip(storage, zip, staging, why);
  bool ok = files > 0;
  if (ok) {
    auto from = storage.resolve(std::string(staging) + "/" + std::string(page_folder));
    auto to = storage.resolve(page_folder);
    ok = from && to && move_files_over(*from, *to);
    if (!ok && why) *why = std::string(page_folder) + ": the unpacked songs could not be moved into place";
  }
  storage.remove_folder(staging);
  return ok;
}

}  // namespace mk
