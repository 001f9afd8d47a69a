// The desktop program as users run it: help, the scenario runner, frames
// with a screenshot at two window sizes, and a key pressed by a real mouse
// click (xdotool) found pressed in the screenshot.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/sdl/sdl_fixture.h"

namespace mk::test {
namespace {

// Runs a shell command line of the test's own making; its output and status.
std::string run(const std::string& cmd, int& status) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

class AppRunTest : public ::testing::Test {
 protected:
  std::string program() const { return quoted(MAQAMKEYS_BIN); }
  // Options that keep the run away from the user's folders, sound and
  // library server.
  std::string common() const {
    return " --storage " + quoted(dir.path() / "storage") + " --config " +
           quoted(dir.path() / "settings.ini") + " --assets " + quoted(dir.path() / "assets") +
           " --silent --server-url " + kNoLibraryServer;
  }
  bool have_display() const { return std::getenv("DISPLAY") != nullptr; }
  TempDir dir;
};

TEST_F(AppRunTest, HelpAndBadOptions) {
  int st = 0;
  std::string out = run(program() + " --help", st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(out.find("--stats"), std::string::npos);
  EXPECT_NE(out.find("--headless"), std::string::npos);
  out = run(program() + " --no-such-option", st);
  EXPECT_EQ(st, 2);
  EXPECT_NE(out.find("unknown option"), std::string::npos);
}

TEST_F(AppRunTest, HeadlessRunsTheScenarioRunner) {
  std::ofstream(dir.path() / "s.txt") << "frames 3\nscreen\n";
  int st = 0;
  std::string out = run(program() + " --headless " + quoted(dir.path() / "s.txt") + " --storage " +
                            quoted(dir.path() / "hs"),
                        st);
  EXPECT_EQ(st, 0) << out;
  EXPECT_NE(out.find("\"screen\":\"startup_r\""), std::string::npos) << out;
}

TEST_F(AppRunTest, HeadlessTakesARealLibraryServer) {
  // With a server address the runner talks to it through the real network:
  // no request waits in the scripted list (port 9 refuses at once).
  std::ofstream(dir.path() / "s.txt") << "frames 20\nrequests\n";
  int st = 0;
  std::string out = run(program() + " --headless " + quoted(dir.path() / "s.txt") +
                            " --server-url http://127.0.0.1:9 --access-value 12345",
                        st);
  EXPECT_EQ(st, 0) << out;
  EXPECT_NE(out.find("{\"requests\":[]}"), std::string::npos) << out;
}

TEST_F(AppRunTest, WithoutPicturesOneLineSaysSoAndTheAppStillRuns) {
  if (!have_display()) GTEST_SKIP() << "no display";
  int st = 0;
  std::string out = run(program() + common() + " --software --frames 5", st);
  EXPECT_EQ(st, 0) << out;
  EXPECT_NE(out.find("maqamkeys: no pictures in " + (dir.path() / "assets" / "sprites").string() +
                     ": the screens stay blank; scripts/run.sh builds them\n"),
            std::string::npos)
      << out;
  write_key_sprites(dir.path() / "assets");
  out = run(program() + common() + " --software --frames 5", st);
  EXPECT_EQ(out.find("no pictures"), std::string::npos) << out;
}

struct Size {
  int w, h;
};
class ScreenshotTest : public AppRunTest, public ::testing::WithParamInterface<Size> {};

TEST_P(ScreenshotTest, FramesEndWithAScreenshotOfTheWindow) {
  if (!have_display()) GTEST_SKIP() << "no display";
  auto png = dir.path() / "shot.png";
  int st = 0;
  std::string size = std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
  std::string out = run(program() + common() + " --software --size " + size +
                            " --goto main_r --frames 40 --screenshot " + quoted(png),
                        st);
  ASSERT_EQ(st, 0) << out;
  SDL_Surface* s = IMG_Load(png.string().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, GetParam().w);
  EXPECT_EQ(s->h, GetParam().h);
  SDL_FreeSurface(s);
  // The first run left a settings file? Only for the default path: not here.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.ini"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotTest, ::testing::Values(Size{1280, 720}, Size{1920, 1080}),
                         [](const auto& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

TEST_F(AppRunTest, ARealMouseClickPressesAKey) {
  if (!have_display()) GTEST_SKIP() << "no display";
  int st = 0;
  run("command -v xdotool", st);
  if (st != 0) GTEST_SKIP() << "no xdotool";
  write_key_sprites(dir.path() / "assets");
  auto png = dir.path() / "click.png";
  // Enough frames for a slow start; the click comes once the main screen
  // shows, and the mouse stays down until the last frame.
  std::string cmd = program() + common() + " --software --goto main_r --frames 300 --screenshot " +
                    quoted(png) + " 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string said;
  char line[1024];
  while (said.find("on screen main_r") == std::string::npos && std::fgets(line, sizeof line, out))
    said += line;
  ASSERT_NE(said.find("on screen main_r"), std::string::npos) << said;
  std::string win = run("timeout 20 xdotool search --sync --onlyvisible --name '^maqamkeys$' | head -n1", st);
  ASSERT_FALSE(win.empty()) << "the window did not appear";
  win.erase(win.find_last_not_of("\n") + 1);
  // Hold the mouse down on white key 7 (C2); the pointer enters the window
  // first, then moves on it, then presses.
  run("xdotool mousemove --window " + win + " 630 650 mousemove --window " + win +
          " 640 650 mousedown 1",
      st);
  EXPECT_EQ(st, 0);
  while (std::fgets(line, sizeof line, out)) said += line;
  const int status = pclose(out);
  run("xdotool mouseup 1", st);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;

  SDL_Surface* s = IMG_Load(png.string().c_str());
  ASSERT_NE(s, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(pixel_at(rgba, 640, 650), kWhitePressed);
  EXPECT_EQ(pixel_at(rgba, 555, 650), kWhiteUp);  // key 6
  SDL_FreeSurface(rgba);
}

}  // namespace
}  // namespace mk::test
