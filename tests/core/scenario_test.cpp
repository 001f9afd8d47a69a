#include <gtest/gtest.h>

#include <sstream>

#include "apps/scenario/scenario.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

std::string run(const std::string& script, int expect_code = 0) {
  std::ostringstream out;
  ScenarioOptions opt;
  opt.assets_dir = test::test_assets().string();
  EXPECT_EQ(run_scenario(script, opt, out), expect_code) << out.str();
  return out.str();
}

TEST(Scenario, PlaysAKeyOnTheMainScreen) {
  std::string out = run(
      "frames 40\n"
      "goto main_r\n"
      "frames 2\n"
      "touch 0 down 88 600\n"
      "frames 1\n"
      "dump KeySub[1] snd_\n"
      "sounds\n");
  EXPECT_NE(out.find("{\"KeySub[1]\":1,\"snd_\":\"Piano1\"}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"op\":\"play\",\"sound\":\"Piano1\",\"loop\":false"), std::string::npos);
}

TEST(Scenario, NetworkDialogsAndFiles) {
  std::string out = run(
      "frames 1\n"
      "requests\n"
      "put songs/a.ini \"[Piano_2.0]\\nx=1\"\n"
      "file songs/a.ini\n"
      "file ../etc/passwd\n");
  EXPECT_NE(out.find("\"path\":\"/quvinet/lastmm.php\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"text\":\"[Piano_2.0]\\nx=1\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"exists\":false"), std::string::npos) << out;
}

TEST(Scenario, ShapePrintsTheDisplayTextAndItsCodePoints) {
  std::string out = run("shape \"\xd9\x84\xd8\xa7\"\n");  // lam alef
  EXPECT_EQ(out, "{\"shape\":\"\xef\xbb\xbb\",\"codepoints\":[\"FEFB\"]}\n");
}

TEST(Scenario, ABadLineNamesTheLineAndExitsWithTwo) {
  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case& c : {Case{"frames 1\nfly away\n", "\"line\":2"},
                        Case{"dump nosuchvar\n", "unknown variable"},
                        Case{"touch 5 down 1 1\n", "touch point"},
                        Case{"set KeySub 1\n", "needs an index"},
                        Case{"answer yes\n", "no dialog"}}) {
    std::string out = run(c.script, 2);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.script << " -> " << out;
  }
}

}  // namespace
}  // namespace mk
