// A started app whose shipped files hold the maqam pictures, with helpers to
// touch the tuning's controls and read the display list.
#pragma once

#include <fstream>
#include <set>
#include <string>

#include "core/keyboard.h"
#include "tests/support/app_fixture.h"
#include "tuning/main_controls.h"
#include "tuning/tuning.h"
#include "core/layout.h"

namespace mk::test {

class MaqamTest : public AppTest {
 protected:
  MaqamTest() {
    write_picture("Makam_BG.png");
    for (const char* f : kMaqamFamilies) {
      write_picture(std::string(f) + ".png");
      for (const char* r : kMaqamRoots) write_picture(std::string(f) + "_" + r + ".png");
    }
    for (const char* r : kMaqamRoots) write_picture(std::string(r) + ".png");
    // Has to be called here: during the base constructor files_ does not exist yet and a virtual
    // call would not reach this class's assets_dir.
    make_app();
  }
  std::filesystem::path assets_dir() override { return files_.path(); }
  void SetUp() override { start_to_main(); }

  void write_picture(const std::string& name) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the app looks for it.
    std::ofstream(files_.path() / name, std::ios::binary) << "picture";
  }

  // A finger lifted inside a rectangle.
  void tap_rect(const Rect& r) { tap(r.x + r.w / 2, r.y + r.h / 2); }
  void tap_family(const char* family) {
    // A name's place in kMaqamFamilies is also its button's index. A name not in the table taps
    // nothing and reports nothing, so a misspelt one shows up only in later checks.
    for (int i = 0; i < 8; ++i)
      if (std::string(kMaqamFamilies[static_cast<size_t>(i)]) == family)
        tap_rect(layout::family_button(i));
  }
  void tap_root(const char* root) {
    for (int j = 0; j < 7; ++j)
      if (std::string(kMaqamRoots[static_cast<size_t>(j)]) == root)
        tap_rect(layout::root_button(j));
  }
  void tap_toggle(int c) {
    const auto& at = layout::toggle_centre[static_cast<size_t>(c)];
    tap(at.x, at.y);
  }

  std::set<int> lowered_keys() {
    std::set<int> keys;
    // Reads the tone flags, not the pitches, so a test that cares about what is heard has to check
    // sound_pitch as well.
    for (int k = 0; k < kKeys; ++k)
      if (tonekey_sub(app(), flag_of_key(k)) == 1) keys.insert(k);
    return keys;
  }
  double sound_pitch(int k) { return app().sound().pitch(app().InstroName[k]); }

  // Whether the last frame drew a picture of that name (at x, y when given).
  bool drew(const std::string& name) {
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::picture && it.name == name) return true;
    return false;
  }
  int count_drawn(const std::string& name) {
    int n = 0;
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::picture && it.name == name) ++n;
    return n;
  }
  bool drew_at(const std::string& name, float x, float y) {
    // Compares floats exactly, which works as long as the test passes the same layout constants
    // the screen draws with.
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::picture && it.name == name && it.x == x && it.y == y)
        return true;
    return false;
  }

  // A fixture object is made for each test, so one that deletes a picture does not affect the
  // others.
  TempDir files_;
};

}  // namespace mk::test
