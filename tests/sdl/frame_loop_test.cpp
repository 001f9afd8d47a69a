// The paced frame loop at rest: it wakes less often but runs every frame,
// and nothing runs ahead while anything goes on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sdl/sdl_fixture.h"

namespace mk::test {
namespace {

// Arms a timer when created and notes the frame it fires in; reads the
// clock in every step when asked to.
class FrameProbe : public Object {
 public:
  explicit FrameProbe(const Clock* clock = nullptr) : clock_(clock) {}
  const char* kind() const override { return "FrameProbe"; }
  void create() override {
    armed_at = runtime().frame();
    set_timer(0, kTimerFrames);
  }
  void timer(int) override { fired_at = runtime().frame(); }
  void step() override {
    if (clock_) clock_->now_ms();
  }
  static constexpr int kTimerFrames = 70;
  long long armed_at = -1, fired_at = -1;

 private:
  const Clock* clock_;
};

class FrameLoopTest : public DesktopTest {
 protected:
  // Runs paced frames until the loop is at rest (at most two seconds). The
  // stand-in sound plays a one-shot until it is stopped: the start-up's
  // jingle stops first.
  void settle() {
    sound_.stop_all();
    for (int i = 0; i < 120 && !host().at_rest(); ++i) host().run(1, true);
  }
};

TEST_F(FrameLoopTest, AtRestFramesRunAheadButEveryFrameRunsAndTimersKeepTheirFrames) {
  start_to_main();
  settle();
  ASSERT_TRUE(host().at_rest());
  auto& probe = host().runtime().create<FrameProbe>();
  const long long first = host().runtime().frame();
  const long long ahead = host().rest_frames();
  host().run(100, true);
  EXPECT_EQ(host().runtime().frame(), first + 100);  // no frame more, none fewer
  EXPECT_GT(host().rest_frames() - ahead, 50);       // most of them ran ahead
  EXPECT_EQ(probe.fired_at, probe.armed_at + FrameProbe::kTimerFrames);
}

TEST_F(FrameLoopTest, NothingRunsAheadWhileSomethingGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"a sound plays", [this] { sound_.play(sound_.sound("probe_loop"), true); }},
      {"a finger rests on the display", [this] { finger(SDL_FINGERDOWN, 5, 460, 130); }},
      {"a dialog shows", [this] { host().dialogs.message("probe"); }},
      {"a step reads the clock", [this] { host().runtime().create<FrameProbe>(&host().clock); }},
  };
  for (const Case& c : cases) {
    open(1280, 720);
    if (IsSkipped()) return;
    start_to_main();
    settle();
    ASSERT_TRUE(host().at_rest()) << c.what;
    c.start();
    const long long ahead = host().rest_frames();
    host().run(90, true);
    EXPECT_FALSE(host().at_rest()) << c.what;
    EXPECT_EQ(host().rest_frames(), ahead) << c.what;
  }
}

}  // namespace
}  // namespace mk::test
