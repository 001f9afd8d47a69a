// The first-run check of the shipped files: an app started from a build
// that did not render its artwork draws blank screens; it says so, once on
// standard error and on every frame in the window, and still starts.
#pragma once

#include <filesystem>
#include <string>

namespace mk::desktop {

// "" when the pictures are there; else the one line that tells what is
// missing and how to build it.
std::string missing_pictures(const std::filesystem::path& assets);

}  // namespace mk::desktop
