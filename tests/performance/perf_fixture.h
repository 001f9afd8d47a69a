// The main screen with the recorder's and the player's controls, and helpers
// to lay a performance into the grid and read back what was played.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "performance/grid.h"
#include "core/layout.h"
#include "platform/headless/draw.h"
#include "tests/support/app_fixture.h"
#include "tests/support/grid_fill.h"

namespace mk::test {

class PerfTest : public AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  static constexpr double kFrameMs = 1000.0 / 60;

  double now() { return app().now(); }
  void tap_at(const Circle& c) { tap(c.x, c.y); }
  // Starts a playback with a play touch; returns the clock at its start.
  double start_playback() {
    tap_at(layout::main_play);
    EXPECT_EQ(app().playing, 1);
    return app().starttime;
  }
  // Runs frames until the elapsed playing time reaches ms.
  void play_until(double ms) {
    ASSERT_TRUE(frames_while_not([&] { return now() - app().starttime >= ms; }));
  }
  void lay(const std::vector<Column>& cols, double music_time) { lay_performance(app(), cols, music_time); }

  // Clock times of the logged calls `op` on the sound `name`.
  std::vector<double> calls(const std::string& op, const std::string& name) {
    std::vector<double> out;
    for (const auto& c : host().sound.log())
      if (c.op == op && c.name == name) out.push_back(c.time_ms);
    return out;
  }
  std::vector<double> starts_of_key(int k) { return calls("play", "Piano" + std::to_string(k)); }

  // The texts drawn in the last frame.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::text) out.push_back(it.name);
    return out;
  }
  bool drew_text(const std::string& s) {
    for (const auto& t : texts())
      if (t == s) return true;
    return false;
  }
  // Whether the last frame drew the main screen's progress bar.
  bool bar_drawn() {
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::rect && it.x == layout::bar_x &&
          it.y == layout::main_bar_y)
        return true;
    return false;
  }
};

}  // namespace mk::test
