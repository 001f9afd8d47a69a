// Checks of the artwork catalogue: the maqam pictures agree with the
// keyboard's presets, every picture the app names is made, the layout keeps
// clear of the fixed controls, the docs and data files are complete, and
// every icon has a name and a drawing of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "icons.h"
#include "jobs.h"
#include "core/layout.h"
#include "maqam.h"

namespace mk::art {
namespace {

const std::string kDir = ARTWORK_DIR;

// The read's error text stays local; a list that comes out short shows up in the Data test, which
// wants 120 names.
Inputs inputs() {
  Inputs in;
  std::string err;
  read_lines(kDir + "/data/rhythm_names_ar.txt", in.rhythm_names_ar, err);
  in.svg_dir = kDir + "/svg";
  return in;
}

// The keyboard's preset table: keys lowered by each family on each root.
TEST(Maqam, LoweredKeysMatchThePresets) {
  // White keys are numbered 0 to 14 and black keys 15 to 24, so a note's octave lies 7 further on
  // among the white keys and 5 further among the black ones. Rast_Do lowers Mi and Si as 2, 6 and
  // 9, 13; Rast_Re lowers the black keys 15, 17 and 20, 22.
  const std::map<std::string, std::vector<int>> presets = {
      {"Rast_Do", {2, 6, 9, 13}},     {"Rast_Re", {15, 17, 20, 22}},  {"Rast_Mi", {16, 18, 21, 23}},
      {"Rast_Fa", {2, 5, 9, 12}},     {"Rast_Sol", {17, 6, 22, 13}},  {"Rast_La", {15, 18, 20, 23}},
      {"Rast_Si", {16, 19, 21, 24}},  {"Baiati_Do", {1, 8}},          {"Baiati_Re", {2, 9}},
      {"Baiati_Mi", {17, 22}},        {"Baiati_Fa", {4, 11}},         {"Baiati_Sol", {5, 12}},
      {"Baiati_La", {6, 13}},         {"Baiati_Si", {15, 20}},        {"Sekah_Do", {0, 7}},
      {"Sekah_Re", {1, 8}},           {"Sekah_Mi", {2, 9}},           {"Sekah_Fa", {3, 10}},
      {"Sekah_Sol", {4, 11}},         {"Sekah_La", {5, 12}},          {"Sekah_Si", {6, 13}},
      {"Saba_Do", {1, 8}},            {"Saba_Re", {2, 9}},            {"Saba_Mi", {17, 22}},
      {"Saba_Fa", {4, 11}},           {"Saba_Sol", {5, 12}},          {"Saba_La", {6, 13}},
      {"Saba_Si", {15, 20}},
  };
  for (int f = 0; f < kFamilies; ++f) {
    for (int r = 0; r < kRoots; ++r) {
      std::string name = std::string(family_name(family_at(f))) + "_" + root_name(r);
      std::vector<int> got = lowered_keys(family_at(f), r);
      // Compared as sets, because the table lists some keys out of order (Rast_Sol is 17, 6, 22,
      // 13).
      std::set<int> got_set(got.begin(), got.end());
      auto it = presets.find(name);
      // A family and root without an entry must lower nothing, so the table leaves out scales that
      // use no quarter tones.
      std::set<int> want = it == presets.end() ? std::set<int>{} : std::set<int>(it->second.begin(), it->second.end());
      EXPECT_EQ(got_set, want) << name;
    }
  }
}

TEST(Maqam, ScalesAreSpelledOnSevenLettersAndLightTheirKeys) {
  struct Case {
    Family f;
    int root;
    std::vector<std::string> names;
  };
  // Degrees run upward from the root, one letter each. A lowered natural is written half-flat and
  // a lowered sharp half-sharp: the third of rast is Mi𝄳 on Do but Fa𝄲 on Re, where the key
  // lowered is a black one.
  const std::vector<Case> cases = {
      {Family::rast, 0, {"Do", "Re", "Mi𝄳", "Fa", "Sol", "La", "Si𝄳"}},
      {Family::baiati, 1, {"Re", "Mi𝄳", "Fa", "Sol", "La", "Sib", "Do"}},
      {Family::hujaz, 1, {"Re", "Mi♭", "Fa♯", "Sol", "La", "Si♭", "Do"}},
      {Family::rast, 1, {"Re", "Mi", "Fa𝄲", "Sol", "La", "Si", "Do𝄲"}},
      {Family::ajam, 6, {"Si", "Do♯", "Re♯", "Mi", "Fa♯", "Sol♯", "La♯"}},
  };
  for (const auto& c : cases) {
    Scale s = scale_of(c.f, c.root);
    for (int i = 0; i < 7; ++i) {
      std::string want = c.names[i];
      // The table's plain "Sib" stands for the name with the real flat sign, which is what
      // scale_of must give.
      if (want == "Sib") want = "Si♭";
      EXPECT_EQ(s.degrees[i].name, want) << family_name(c.f) << " degree " << i;
    }
  }
  // Every scale lights at least 12 of the 25 keys, and on Sekah Do the
  // natural top C is not part of the scale (only C1 and C2 are lowered).
  for (int f = 0; f < kFamilies; ++f) {
    for (int r = 0; r < kRoots; ++r) {
      Scale s = scale_of(family_at(f), r);
      int lit = 0;
      for (int k = 0; k < 25; ++k) lit += key_in_scale(s, k);
      // Seven degrees at two keys each would make 14, so the floor of 12 lets a scale miss two.
      EXPECT_GE(lit, 12) << family_name(family_at(f)) << "_" << root_name(r);
    }
  }
  EXPECT_TRUE(key_in_scale(scale_of(Family::sekah, 0), 0));
  EXPECT_FALSE(key_in_scale(scale_of(Family::sekah, 0), 14));
}

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override { jobs = all_jobs(inputs()); }
  std::vector<Job> jobs;
};

TEST_F(Catalogue, HoldsEveryNamedFileAndConsistentSprites) {
  std::set<std::string> paths;
  std::map<std::string, std::set<int>> states;
  std::map<std::string, std::pair<int, int>> size;
  for (const auto& j : jobs) {
    // insert reports false for a path already seen; two jobs with one path would claim the same
    // file.
    EXPECT_TRUE(paths.insert(j.path).second) << "twice: " << j.path;
    // A negative state marks a picture that has no states; only its path matters here.
    if (j.state < 0) continue;
    states[j.name].insert(j.state);
    // emplace keeps the size of the first state seen, and each later state of that sprite must
    // match it.
    auto [it, fresh] = size.emplace(j.name, std::pair{j.width, j.height});
    EXPECT_TRUE(fresh || it->second == std::pair(j.width, j.height)) << j.name << " changes size";
  }
  std::vector<std::string> named = {"Tone_BG.png",  "Makam_BG.png", "localmusic.png", "Laba.png",
                                    "Labb.png",     "Labaeng.png",  "Labbeng.png",    "PicShare_BG.png",
                                    "savetasneefcountry.png"};
  for (int f = 0; f < kFamilies; ++f) {
    named.push_back(std::string(family_name(family_at(f))) + ".png");
    for (int r = 0; r < kRoots; ++r) named.push_back(std::string(family_name(family_at(f))) + "_" + root_name(r) + ".png");
  }
  for (int r = 0; r < kRoots; ++r) named.push_back(std::string(root_name(r)) + ".png");
  for (const auto& n : named) EXPECT_TRUE(paths.count(n)) << "missing " << n;
  for (const auto& [name, st] : states) {
    // The states are distinct and sorted, so starting at 0 and ending at size - 1 proves that none
    // is missing: {0, 1, 3} has three entries but ends at 3, not 2.
    EXPECT_EQ(*st.begin(), 0) << name;
    EXPECT_EQ(*st.rbegin(), int(st.size()) - 1) << name << " has a gap in its states";
  }
  // Looking up an absent sprite with [] adds an empty entry, which then fails on its count. These
  // lookups must stay after the loop above, which dereferences the first state of each entry.
  EXPECT_EQ(states["key_white"].size(), 3u);
  EXPECT_EQ(size["key_white"], std::pair(85, 327));
  EXPECT_EQ(size["key_black"], std::pair(79, 177));
  EXPECT_EQ(states["logo"].size(), 24u);
  EXPECT_EQ(states["ekaa_page"].size(), 4u);
  EXPECT_EQ(states["btn_record"].size(), 3u);
  for (int p = 0; p < 15; ++p) EXPECT_EQ(states["inst_" + std::to_string(p)].size(), 2u);
}

TEST_F(Catalogue, LayoutDocNamesEveryPicture) {
  std::ifstream f(kDir + "/LAYOUT.md");
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string doc = ss.str();
  // A file that cannot be opened also reads as empty; stopping here avoids one failure for each
  // name.
  ASSERT_FALSE(doc.empty());
  std::set<std::string> scale_files;
  for (int f = 0; f < kFamilies; ++f)
    for (int r = 0; r < kRoots; ++r)
      scale_files.insert(std::string(family_name(family_at(f))) + "_" + root_name(r) + ".png");
  std::set<std::string> names;
  for (const auto& j : jobs) {
    if (!scale_files.count(j.name)) names.insert(j.name);  // scale pictures go by their pattern
  }
  for (const auto& n : names) {
    // A file name is searched as it stands, while a sprite name must appear in backquotes, so that
    // "logo" in running text does not count as its entry. The length test comes first because
    // substr would throw on a name shorter than four characters.
    std::string key = n.size() > 4 && n.substr(n.size() - 4) == ".png" ? n : "`" + n + "`";
    EXPECT_NE(doc.find(key), std::string::npos) << "LAYOUT.md does not list " << n;
  }
}

TEST(Layout, MainScreenControlsKeepClearOfTheFixedGeometry) {
  using namespace layout;
  using namespace layout::main_screen;
  // Everything in this list must lie on the screen and keep clear of the rest of the list and of
  // the fixed rectangles.
  std::vector<std::pair<std::string, Rect>> placed;
  for (const auto& c : kNav) placed.push_back({c.sprite, c.r});
  for (const auto& c : kModifiers) placed.push_back({c.sprite, c.r});
  for (const Control* c : {&kSamble, &kGotoTone, &kGotoMkamat, &kMkamSwitch, &kVolumeUp, &kVolumeDown, &kGotoEkaa})
    placed.push_back({c->sprite, c->r});
  placed.push_back({"display", kDisplay});
  placed.push_back({"pitch bend box", {kBendX - 30, kBendRest - 90, 75, 180}});
  // Fixed rectangles are not compared with each other, since some do cross: play spans x 500 to
  // 580 and stop 554 to 654, at nearly the same height.
  std::vector<std::pair<std::string, Rect>> fixed;
  for (int n = 0; n < 4; ++n) fixed.push_back({"slider " + std::to_string(n), {kSliderX[n], 100, kSliderW, 190}});
  for (int i = 0; i < 4; ++i) {
    fixed.push_back({"rhythm slot", rhythm_slot(i)});
    fixed.push_back({"instrument slot", instrument_slot(i)});
  }
  for (const auto& t : kToggles) fixed.push_back({"toggle", {t.cx - 20, t.cy - 20, 40, 40}});
  fixed.push_back({"play", {500, 320, 80, 80}});
  fixed.push_back({"stop", {554, 298, 100, 100}});
  fixed.push_back({"pause", {657, 318, 60, 60}});
  fixed.push_back({"record", {720, 330, 60, 60}});
  fixed.push_back({"keys", {0, kKeyTop, 1280, 720 - kKeyTop}});
  // One rectangle from the top of the bar down to the bottom of its text, so the gap between them
  // is kept free too.
  fixed.push_back({"progress", {kProgress.x, kProgress.y, kProgress.w, kProgressText.bottom() - kProgress.y}});
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_TRUE(kScreen.contains(placed[i].second)) << placed[i].first;
    // Starting at i + 1 tests each pair once and never a control against itself.
    for (size_t k = i + 1; k < placed.size(); ++k)
      EXPECT_FALSE(placed[i].second.overlaps(placed[k].second)) << placed[i].first << " / " << placed[k].first;
    for (const auto& [name, r] : fixed) EXPECT_FALSE(placed[i].second.overlaps(r)) << placed[i].first << " / " << name;
  }
}

TEST(Data, RhythmNamesAreReadingOrderArabicInCatalogueOrder) {
  Inputs in = inputs();
  // Fatal on a wrong count, because the checks below index up to 119.
  ASSERT_EQ(in.rhythm_names_ar.size(), 120u);
  EXPECT_EQ(in.rhythm_names_ar[0], "شعبي1");
  EXPECT_EQ(in.rhythm_names_ar[2], "شرقي");
  EXPECT_EQ(in.rhythm_names_ar[119], "أمازيغي");
  for (size_t i = 0; i < in.rhythm_names_ar.size(); ++i) {
    const std::string& n = in.rhythm_names_ar[i];
    EXPECT_FALSE(n.empty()) << i;
    // Presentation forms (U+FB50..U+FEFF start with EF AD..EF BB) mean pre-shaped text.
    for (size_t b = 0; b + 1 < n.size(); ++b) {
      // The bytes must be unsigned: where char is signed, 0xEF would read as a negative number and
      // never match.
      unsigned char c0 = n[b], c1 = n[b + 1];
      EXPECT_FALSE(c0 == 0xEF && c1 >= 0xAD && c1 <= 0xBB) << "line " << i + 1 << " is shaped";
    }
  }
}

TEST(Render, PicturesAreDrawnAtTwiceTheirLayoutSize) {
  auto jobs = all_jobs(inputs());
  for (const auto& j : jobs) {
    // One sprite state and one whole picture stand for the catalogue, which would be slow to
    // render in full.
    if (j.path != "sprites/key_black/2.png" && j.path != "Rast_Do.png") continue;
    Canvas c(j.width, j.height);
    j.draw(c.cr());
    std::string path = ::testing::TempDir() + "/art_" + std::to_string(j.width) + ".png";
    std::string err;
    ASSERT_TRUE(c.save_png(path, err)) << err;
    // The size is taken from the saved file, not from the canvas: a black key laid out at 79 by
    // 177 must come back as 158 by 354 pixels.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(s), 2 * j.width);
    EXPECT_EQ(cairo_image_surface_get_height(s), 2 * j.height);
    cairo_surface_destroy(s);
  }
}

// Each icon's pixels at 24 units on a 32 x 32 transparent image.
std::vector<unsigned char> icon_pixels(Icon icon) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cairo_t* cr = cairo_create(s);
  draw_icon(cr, icon, 16, 16, 24, pal::ivory);
  cairo_destroy(cr);
  // Cairo wants pending drawing flushed before the pixels are read directly.
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // The stride is a row's length in bytes, so this copies all 32 rows. The copy must come before
  // the surface is destroyed, which frees the data.
  std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(s) * 32);
  cairo_surface_destroy(s);
  return out;
}

TEST(Icons, EveryIconHasItsOwnNameAndDrawing) {
  std::set<std::string> names;
  std::map<std::vector<unsigned char>, std::string> drawn;
  for (int i = 0; i < kIconCount; ++i) {
    const Icon icon = static_cast<Icon>(i);
    const std::string name = icon_name(icon);
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_TRUE(names.insert(name).second) << name << " named twice";
    auto pixels = icon_pixels(icon);
    // A new image surface starts with all bytes zero, so any other value means that the icon drew
    // something.
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](unsigned char b) { return b != 0; }))
        << name << " draws nothing";
    // The rhythm button and the darbuka promo share one drum.
    auto [it, fresh] = drawn.emplace(pixels, name);
    // When the pixels are already in the map, emplace returns the earlier icon's entry. The one
    // pair allowed is in enum order, rhythm before drum; a third icon with the same drawing would
    // still fail.
    if (!fresh) {
      EXPECT_EQ(it->second + "/" + name, "rhythm/drum") << name << " draws like " << it->second;
    }
  }
}

}  // namespace
}  // namespace mk::art
