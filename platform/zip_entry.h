// The rule every zip extractor of the app applies to an entry's name.
#pragma once

#include <string_view>

namespace mk {

// An entry name is safe when it stays inside the destination folder: not
// absolute, no drive letter, no ".." above its start, not the folder itself.
bool safe_zip_entry(std::string_view name);

}  // namespace mk
