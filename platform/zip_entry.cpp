/*
 * Turns archive names into clean relative paths and installs files in two passes. The first writes
 * each accepted entry below a randomly named staging folder; the second renames them under the
 * destination, and runs only if every read and write succeeded. The ok flag carries a failure
 * through both passes, and the staging folder is removed in either case.
 */
#include "platform/zip_entry.h"

#include <unordered_set>
#include <vector>

#include "platform/zip.h"

namespace mk {

// Resolves the name part by part on a stack: "a/../b//c" gives "b/c", while "a/../../b" finds the
// stack empty at the second ".." and is refused.
std::string zip_entry_path(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return "";
  if (name.size() >= 2 && name[1] == ':') return "";  // a drive letter
  if (name.find('\0') != std::string_view::npos) return "";
  std::vector<std::string_view> parts;
  size_t i = 0;
  // The <= lets a name ending in a separator finish with one empty part, which is skipped.
  while (i <= name.size()) {
    size_t j = name.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view part = name.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string out;
  for (auto part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

namespace {

bool is_folder_name(std::string_view name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

}  // namespace

int unpack_staged(Storage& storage, std::string_view dest, const std::vector<ZipEntryName>& entries,
                  const ZipEntryReader& read, std::string& why) {
  const std::string staging = std::string(kZipStagingPrefix) + random_suffix();
  std::vector<std::string> names;  // relative to dest, in archive order
  std::unordered_set<std::string> seen;
  std::string bytes;
  bool ok = true;
  for (size_t i = 0; i < entries.size() && ok; ++i) {
    std::string name = zip_entry_path(entries[i].name);
    // Skipped before read is called, so these entries never count against the limits.
    if (name.empty() || entries[i].link || is_folder_name(entries[i].name)) continue;  // folders come with files
    if (!read(i, bytes, why)) {
      ok = false;
    } else if (!storage.write_text(staging + "/" + name, bytes)) {
      why = name + ": cannot be written";
      ok = false;
    } else if (seen.insert(name).second) {
      names.push_back(std::move(name));
    }
  }

  std::string prefix(dest);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  int written = 0;
  for (const auto& name : names) {
    if (!ok) break;
    if (!storage.rename(staging + "/" + name, prefix + name)) {
      why = name + ": cannot be moved into place";
      ok = false;
    } else {
      ++written;
    }
  }
  if (ok) {
    // Folder names were passed over above; making them here keeps those that hold no files.
    for (const ZipEntryName& e : entries) {
      std::string folder = is_folder_name(e.name) ? zip_entry_path(e.name) : "";
      if (!folder.empty()) storage.make_folder(prefix + folder);
    }
  }
  storage.remove_folder(staging);
  return ok ? written : 0;
}

}  // namespace mk
