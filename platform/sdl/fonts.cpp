/*
 * Picks font files for Latin and Arabic text, in order of preference. find_fonts tries a few fixed
 * paths first and asks fontconfig only for a family not found there, then for a generic font as a
 * last resort. Each candidate must exist as a regular file before it enters a list. Without
 * fontconfig in the build only the fixed paths and the preferred file count, and both lists may
 * come back empty.
 */
#include "platform/sdl/fonts.h"

#include <filesystem>

#ifdef MK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

// The error_code form does not throw for a missing or unreadable path; it just gives false.
bool is_file(const std::string& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

std::string first_file(std::initializer_list<const char*> paths) {
  for (const char* p : paths)
    if (is_file(p)) return p;
  return "";
}

// The file fontconfig gives for a family, only when it is that family (and
// not a substitute) unless `any` is set.
std::string fontconfig_file(const char* family, bool any) {
#ifdef MK_HAVE_FONTCONFIG
  std::string out;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return out;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (pat) {
    // Both substitutions must run before FcFontMatch, which expects a pattern with the
    // configuration's rules and the defaults filled in.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
      FcChar8* file = nullptr;
      FcChar8* fam = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) {
        // The strings from FcPatternGetString belong to the match, so they are copied before it is
        // destroyed.
        std::string f = reinterpret_cast<const char*>(file);
        std::string found = reinterpret_cast<const char*>(fam);
        std::string want = family;
        // A request may carry properties after a colon: "sans-serif:lang=ar" is cut to
        // "sans-serif" before names are compared.
        if (auto colon = want.find(':'); colon != std::string::npos) want.resize(colon);
        // FcFontMatch gives the closest font even when the family is not installed, hence the name
        // check.
        if ((any || found == want) && is_file(f)) out = f;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(config);
  return out;
#else
  (void)family;
  (void)any;
  return "";
#endif
}

}  // namespace

FontFiles find_fonts(const std::string& preferred) {
  std::string dejavu = first_file({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/TTF/DejaVuSans.ttf",
                                   "/usr/share/fonts/dejavu/DejaVuSans.ttf"});
  if (dejavu.empty()) dejavu = fontconfig_file("DejaVu Sans", false);
  std::string noto = first_file({"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                 "/usr/share/fonts/noto/NotoSansArabic-Regular.ttf",
                                 "/usr/share/fonts/google-noto/NotoSansArabic-Regular.ttf"});
  if (noto.empty()) noto = fontconfig_file("Noto Sans Arabic", false);
  std::string any_latin, any_arabic;
  if (dejavu.empty()) any_latin = fontconfig_file("sans-serif", true);
  // DejaVu serves for Arabic too, so a generic Arabic font is sought only when both families are
  // missing.
  if (noto.empty() && dejavu.empty()) any_arabic = fontconfig_file("sans-serif:lang=ar", true);

  FontFiles f;
  auto add = [](std::vector<std::string>& list, const std::string& file) {
    if (file.empty()) return;
    for (const auto& have : list)
      if (have == file) return;
    list.push_back(file);
  };
  // An empty name fails this test, so having no preference needs no case of its own.
  if (is_file(preferred)) {
    add(f.latin, preferred);
    add(f.arabic, preferred);
  }
  // With both families found, Latin gets DejaVu then Noto and Arabic the reverse; add drops empty
  // names and repeats.
  for (const auto* file : {&dejavu, &any_latin, &noto, &any_arabic}) add(f.latin, *file);
  for (const auto* file : {&noto, &dejavu, &any_arabic, &any_latin}) add(f.arabic, *file);
  return f;
}

}  // namespace mk::sdl
