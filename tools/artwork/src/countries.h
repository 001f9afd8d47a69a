// The nine countries of the library's country classes and of the upload's
// country chooser, in class order 1..9 (class 0 is "all songs").
#pragma once

namespace mk::art {

struct Country {
  const char* arabic;
  const char* english;
};

constexpr Country kCountries[9] = {
    {"العراق", "Iraq"},   {"مصر", "Egypt"},         {"سوريا", "Syria"},
    {"لبنان", "Lebanon"}, {"السعودية", "Saudi Arabia"}, {"الكويت", "Kuwait"},
    {"الإمارات", "UAE"},  {"اليمن", "Yemen"},        {"المغرب", "Morocco"},
};

}  // namespace mk::art
