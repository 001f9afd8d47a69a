#include "platform/zip_entry.h"

#include <vector>

namespace mk {

std::string zip_entry_path(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return "";
  if (name.size() >= 2 && name[1] == ':') return "";  // a drive letter
  if (name.find('\0') != std::string_view::npos) return "";
  std::vector<std::string_view> parts;
  size_t i = 0;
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

}  // namespace mk
