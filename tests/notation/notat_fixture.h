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

namespace mk::test {

// Shared base for the staff notation tests. The helpers drive the app as a user would, through
// taps and frames, and read results back from its objects and the headless sound log.
class NotatTest : public AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  void lay(const std::vector<Column>& cols, double music_time) { lay_performance(app(), cols, music_time); }

  // The mode is set before the screen change so the screen starts in it. A failed ASSERT here
  // leaves just this helper, not the calling test.
  void enter(int mode) {
    app().notat1 = mode;
    app().goto_screen(screens::notat);
    frames(1);
    ASSERT_EQ(app().screen(), screens::notat);
  }
  void tap_rect(const Rect& r) { tap(static_cast<float>(r.cx()), static_cast<float>(r.cy())); }
  void press_play() { tap_rect(layout::notation::kPlay); }

  // A point on a key: white keys low on the key, black keys in their band.
  static float key_x(int k) {
    return k < 15 ? 45 + 85.0f * k : kBlackLeft[k - 15] + 37;
  }
  void key_down(int k, int slot = 0) { down(slot, key_x(k), k < 15 ? 650.0f : 500.0f); }

  // The pointers belong to the runtime, and a later frame may remove a symbol, so keep its serial
  // for longer use.
  std::vector<ObjSmbl*> symbols() {
    std::vector<ObjSmbl*> out;
    for (Object* o : app().rt.objects())
      if (auto* s = dynamic_cast<ObjSmbl*>(o)) out.push_back(s);
    return out;
  }
  // Counts from the last take_log on, not from the last press.
  int plays_of(int k) {
    int n = 0;
    for (const auto& c : host().sound.log())
      if (c.op == "play" && c.name == "Piano" + std::to_string(k)) ++n;
    return n;
  }
  template <class F>
  bool frames_until_true(F done, int limit = 2000) {
    // Tests before each frame, so a condition already true costs none.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
};

}  // namespace mk::test
