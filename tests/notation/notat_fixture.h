// The staff notation view with a song laid into the grid.
#pragma once

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/layout.h"
#include "notation/smbl.h"
#include "performance/grid.h"
#include "tests/support/app_fixture.h"
#include "tests/support/grid_fill.h"
#include "tests/support/key_points.h"

namespace mk::test {

// Drives the notation screen through the running app: a test lays a song into the grid, enters a
// mode, taps or holds keys, then reads the symbols and the sound log.
class NotatTest : public AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  void lay(const std::vector<Column>& cols, double music_time) { lay_performance(app(), cols, music_time); }

  // A failed ASSERT returns from this helper only; the calling test runs on.
  void enter(int mode) {
    app().notat1 = mode;
    app().goto_screen(screens::notat);
    frames(1);
    ASSERT_EQ(app().screen(), screens::notat);
  }
  void tap_rect(const Rect& r) { tap(static_cast<float>(r.cx()), static_cast<float>(r.cy())); }
  void press_play() { tap_rect(layout::notation::kPlay); }

  // The finger stays down until the test calls up() with the same slot.
  void key_down(int k, int slot = 0) { down(slot, key_point(k).x, key_point(k).y); }

  std::vector<ObjSmbl*> symbols() {
    std::vector<ObjSmbl*> out;
    for (Object* o : app().rt.objects())
      if (auto* s = dynamic_cast<ObjSmbl*>(o)) out.push_back(s);
    return out;
  }
  // Matches the whole name, so key 1 doesn't count Piano12, and another instrument's notes count
  // as none.
  int plays_of(int k) {
    int n = 0;
    for (const auto& c : host().sound.log())
      if (c.op == "play" && c.name == "Piano" + std::to_string(k)) ++n;
    return n;
  }
};

}  // namespace mk::test
