// Finding the fonts the desktop draws text with: one for Latin text and one
// with the Arabic letters and their presentation forms (the app draws Arabic
// already shaped into presentation forms). Noto Sans Arabic and DejaVu Sans
// from the Debian packages, found by their usual paths or through
// fontconfig.
#pragma once

#include <string>
#include <vector>

namespace mk::sdl {

// Font files in order of preference for each kind of letter; a letter that
// a file lacks is taken from the next one that has it.
struct FontFiles {
  std::vector<std::string> latin;   // everything but Arabic letters
  std::vector<std::string> arabic;  // Arabic letters and presentation forms
};

// `preferred` (a file the user named) comes first for both kinds when it
// exists.
FontFiles find_fonts(const std::string& preferred = "");

}  // namespace mk::sdl
