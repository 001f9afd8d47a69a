// The rule every zip extractor of the app applies to an entry's name.
#pragma once

#include <string>
#include <string_view>

namespace mk {

// The path an entry names inside the destination folder, in one spelling
// ("a//./b" and "a/b" are one file), or "" when it would leave the folder:
// absolute, a drive letter, a NUL, ".." above its start, or the folder itself.
std::string zip_entry_path(std::string_view name);

// An entry name is safe when it stays inside the destination folder.
inline bool safe_zip_entry(std::string_view name) { return !zip_entry_path(name).empty(); }

}  // namespace mk
