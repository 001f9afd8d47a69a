/*
 * Drives the runtime frame by frame on the headless host and checks the order of the events that
 * objects receive. Each screen is defined with a factory that makes one Probe, and the Probe
 * writes its events to a log shared with the fixture. An entry such as a:step@1 names the screen,
 * the event and the frame, so tests can compare order and timing as plain strings. Input is set
 * between calls to frames and is seen by the next frame.
 */
#include <gtest/gtest.h>

#include "platform/headless/host.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

// Records the events it gets, tagged with the frame.
struct Probe : Object {
  explicit Probe(std::vector<std::string>& log, std::string tag) : log(log), tag(std::move(tag)) {}
  const char* kind() const override { return "Probe"; }
  void note(const std::string& what) {
    log.push_back(tag + ":" + what + "@" + std::to_string(runtime().frame()));
  }
  void create() override {
    note("create");
    // An arm of 0 means no timer, so screens defined without one log no timer events.
    if (arm > 0) set_timer(0, arm);
  }
  void timer(int i) override { note("timer" + std::to_string(i)); }
  void touch_pressed(int, const TouchPoint&) override { note("pressed"); }
  void pressed_on(int, const TouchPoint&) override { note("pressed_on"); }
  void released_on(int, const TouchPoint&) override { note("released_on"); }
  void touch_released(int t, const TouchPoint&) override {
    // The question mark shows up in the log when the event arrives while the touch table does not
    // report a release, so the exact comparisons fail if the two disagree.
    note("released" + std::to_string(t) + (runtime().touches()[static_cast<size_t>(t)].released ? "" : "?"));
  }
  void step() override {
    note("step");
    if (!go_to.empty()) runtime().goto_screen(go_to);
  }
  void draw() override { note("draw"); }
  void destroy() override { note("destroy"); }
  std::vector<std::string>& log;
  std::string tag;
  int arm = 0;
  std::string go_to;  // a screen to ask for in the next step
};

class RuntimeTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so dir exists before host takes its paths.
  // Destruction runs the other way: host goes first, while the folder and the log are still there.
  RuntimeTest() : host(dir.path() / "s", dir.path()) {}
  void define(const std::string& name, int arm = 0) {
    // The factory runs after define has returned, so name and arm are captured by value; log is
    // reached through the fixture.
    host.runtime().define_screen({name, {[this, name, arm] {
                                    auto p = std::make_unique<Probe>(log, name);
                                    p->arm = arm;
                                    // The tests touch (50, 50) to hit this square and (500, 500)
                                    // to miss it.
                                    p->area = Rect{0, 0, 100, 100};
                                    return p;
                                  }}});
  }
  size_t count(const std::string& entry) const {
    return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
  }
  std::vector<std::string> log;  // outlives the objects, which log their destroy
  test::TempDir dir;
  headless::HeadlessHost host;
};

TEST_F(RuntimeTest, TimerArmedForNFramesFiresNFramesLater) {
  define("a", 3);
  host.runtime().goto_screen("a");
  host.frames(5);
  // Created as frame 0's object: the timer fires in frame 3, before the step.
  EXPECT_EQ(log[0], "a:create@0");
  // Five frames run as 0 to 4, so the log reaches one frame past the expected one and would show a
  // timer that repeats.
  auto timer = std::find(log.begin(), log.end(), "a:timer0@3");
  ASSERT_NE(timer, log.end());
  EXPECT_EQ(*(timer + 1), "a:step@3");
  EXPECT_EQ(count("a:timer0@4"), 0u);
}

TEST_F(RuntimeTest, ScreenChangeHappensAfterTheFramesDrawing) {
  define("a");
  define("b");
  host.runtime().goto_screen("a");
  host.frames(1);
  // Drops the entries of frame 0, so that the comparison below can be exact.
  log.clear();
  static_cast<Probe*>(host.runtime().find("Probe"))->go_to = "b";
  host.frames(1);
  // The old screen still draws in the frame that asked for the change. The frame number has
  // already moved on when it is destroyed, hence @2 for both destroy and create.
  EXPECT_EQ((std::vector<std::string>{"a:step@1", "a:draw@1", "a:destroy@2", "b:create@2"}), log);
  EXPECT_EQ(host.runtime().screen(), "b");
}

TEST_F(RuntimeTest, TouchEventsComeInTheFrameAfterTheTouchAndHitTheArea) {
  define("a");
  host.runtime().goto_screen("a");
  host.frames(1);
  log.clear();
  host.input.down(0, 50, 50);
  host.frames(1);
  host.input.up(0);
  host.frames(1);
  host.input.down(1, 500, 500);  // outside the area: only the screen-wide press
  host.frames(1);
  // The press is set after frame 0 and logged in frame 1; the lift set after that is logged in
  // frame 2.
  EXPECT_EQ(count("a:pressed@1"), 1u);
  EXPECT_EQ(count("a:pressed_on@1"), 1u);
  EXPECT_EQ(count("a:released_on@2"), 1u);
  EXPECT_EQ(count("a:pressed@3"), 1u);
  EXPECT_EQ(count("a:pressed_on@3"), 0u);
}

// A finger put down before the screen opened (or before it restarted) lifts
// unseen there; one put down on the screen lifts as usual.
TEST_F(RuntimeTest, ALiftCountsOnlyForATouchThatWentDownOnTheScreen) {
  define("a");
  define("b");
  host.runtime().goto_screen("a");
  host.frames(1);
  host.input.down(0, 50, 50);
  host.frames(1);
  host.runtime().goto_screen("b");
  host.frames(1);
  host.input.down(1, 60, 60);
  host.frames(1);
  log.clear();
  host.input.up(0);
  host.input.up(1);
  host.frames(1);
  // Both fingers lift before frame 4, but only touch 1 went down on screen b. The whole log is
  // compared, so an event for touch 0 would show as an extra entry.
  EXPECT_EQ((std::vector<std::string>{"b:released1@4", "b:released_on@4", "b:step@4", "b:draw@4"}), log);
  // The lift is hidden in the touch table as well, so code that polls it instead of handling
  // events sees the same thing.
  EXPECT_FALSE(host.runtime().touches()[0].released);

  // Frame 5 sees the press, frame 6 follows the restart and frame 7 gets the lift. A restart
  // forgets earlier presses even though the screen name stays the same.
  host.input.down(0, 50, 50);
  host.frames(1);
  host.runtime().restart_screen();
  host.frames(1);
  log.clear();
  host.input.up(0);
  host.frames(1);
  EXPECT_EQ(count("b:released_on@7"), 0u);
  EXPECT_EQ(count("b:released0@7"), 0u);
}

// Each snapshot stands for one frame. A press and lift that both came before the first one are
// spread over two, so a quick tap is not lost; the third snapshot is idle again.
TEST(HeadlessInput, ATapBetweenTwoFramesIsPressedThenReleased) {
  headless::HeadlessInput in;
  in.down(0, 10, 20);
  in.up(0);
  in.down(3, 1, 1);  // there are three touch points; a fourth is ignored
  auto a = in.snapshot();
  EXPECT_TRUE(a[0].pressed && a[0].held && !a[0].released);
  auto b = in.snapshot();
  EXPECT_TRUE(b[0].released && !b[0].held);
  // The release still carries the position of the touch.
  EXPECT_EQ(b[0].x, 10);
  auto c = in.snapshot();
  EXPECT_FALSE(c[0].held || c[0].pressed || c[0].released);
}

}  // namespace
}  // namespace mk
