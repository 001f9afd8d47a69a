// Previews: whole screens composed from the rendered pictures at the
// positions the app uses, to judge the artwork as a person sees it.
#pragma once

#include <string>

namespace mk::art {

// Composes the previews from the pictures in `assets` into `out` (1x PNG).
// Returns the number of previews written.
int write_previews(const std::string& assets, const std::string& out);

}  // namespace mk::art
