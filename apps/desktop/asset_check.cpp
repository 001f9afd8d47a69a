#include "apps/desktop/asset_check.h"

namespace mk::desktop {

namespace fs = std::filesystem;

std::string missing_pictures(const fs::path& assets) {
  // Every screen's pictures are sprites; the artwork renders them all at once.
  const fs::path sprites = assets / "sprites";
  std::error_code ec;
  if (fs::is_directory(sprites, ec) && !fs::is_empty(sprites, ec) && !ec) return "";
  return "no pictures in " + sprites.string() + ": the screens stay blank; scripts/run.sh builds them";
}

}  // namespace mk::desktop
