// The shipped pictures of the browser build are made for its canvas: scripts/web.sh
// scales the 2x masters down to the canvas's largest scale (the
// "density", pixels a layout unit) and lists each file's master size in
// pictures.txt beside them, so that a picture keeps the exact layout size
// of its master (its pixels / 2) whatever the rounding of the smaller file.
//
//   density 1.25
//   sprites/key_white/0.webp 170 654
//   Ajam.webp 1280 96
//
// A line that is not a path and two positive sizes is skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace mk::web {

struct PictureSizes {
  double density = 0;  // 0: the list gives none
  std::map<std::string, std::pair<int, int>, std::less<>> master;  // path -> pixels of the master
};

PictureSizes parse_picture_sizes(std::string_view text);

}  // namespace mk::web
