/*
 * Feeds whole scripts to the scenario runner and checks the text it prints and its exit code. A
 * script opens a screen, sends touches or commands, and prints state or sounds as JSON lines that
 * the tests search. Good scripts must exit with 0, bad ones with 2 and a message. The intonation
 * tests at the end also work out the expected pitch on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "apps/scenario/scenario.h"
#include "core/json.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

// The test assets are passed in here, and the exit code is checked before the output is returned.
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
  // The doubled backslash leaves \n as two characters in the script, so the line is not split. The
  // path with ../ is answered as a missing file, and the script still succeeds.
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
  // The two letters, D9 84 and D8 A7 in UTF-8, join into the single ligature U+FEFB, which is EF
  // BB BF's neighbour EF BB BB.
  EXPECT_EQ(out, "{\"shape\":\"\xef\xbb\xbb\",\"codepoints\":[\"FEFB\"]}\n");
}

TEST(Scenario, ABadLineNamesTheLineAndExitsWithTwo) {
  struct Case {
    const char* script;
    const char* message;
  };
  // The first script fails on its second line, so the line number must count from 1.
  for (const Case& c : {Case{"frames 1\nfly away\n", "\"line\":2"},
                        Case{"dump nosuchvar\n", "unknown variable"},
                        Case{"touch 5 down 1 1\n", "touch point"},
                        Case{"set KeySub 1\n", "needs an index"},
                        Case{"answer yes\n", "no dialog"}}) {
    std::string out = run(c.script, 2);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.script << " -> " << out;
  }
}

// The intonation commands: a system and a class's cents set by script sound
// on the played key.
TEST(IntonationScenario, ASystemAndCentsByScriptSoundOnTheKeys) {
  const std::string out = run(
      "frames 40\n"
      "goto main_r\n"
      "frames 6\n"
      "intonation 53-comma\n"
      "cents E -40\n"
      "cents natural D 2.5\n"
      "touch 0 down 577 299\n"  // the E toggle
      "frames 1\n"
      "touch 0 up\n"
      "frames 1\n"
      "sounds\n"
      "touch 0 down 213 650\n"  // E1
      "frames 1\n"
      "sounds\n"
      "intonation\n");
  // 18 steps of 1200 / 53 are about 407.5 cents, which is 7.5 above the usual 400 for E. With the
  // 40 down this makes about -32.5 cents, a pitch ratio near 0.981.
  const double e = 18 * 1200.0 / 53 - 400 - 40;  // the 53-comma E, then 40 cents down
  const std::string pitch = json_number(std::exp2(e / 1200));
  EXPECT_NE(out.find("{\"op\":\"play\",\"sound\":\"Piano2\",\"loop\":false,\"gain\":1,\"fade\":0,\"pitch\":" + pitch),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"intonation\":\"53-comma\""), std::string::npos);
  // The printed cents of keys 0 (C1), 1 (D1) and 2 (E1).
  const size_t at = out.find("\"keys\":[");
  ASSERT_NE(at, std::string::npos) << out;
  // Skips the 8 characters of the search text to reach the first number; each later step moves
  // past the comma.
  const char* p = out.c_str() + at + 8;
  double keys[3];
  for (double& k : keys) {
    char* end = nullptr;
    k = std::strtod(p, &end);
    p = end + 1;
  }
  EXPECT_NEAR(keys[0], 0, 1e-9);
  // D shows just its 2.5 cents, because its toggle was not touched and the natural setting
  // applies.
  EXPECT_NEAR(keys[1], 2.5, 1e-9);
  EXPECT_NEAR(keys[2], e, 1e-9);
}

TEST(IntonationScenario, BadCommandsNameTheProblem) {
  struct Case {
    const char* script;
    const char* message;
  };
  // -101 is one step outside the allowed range.
  for (const Case& c : {Case{"cents H 3\n", "unknown pitch class"}, Case{"cents E -101\n", "-100 to 100"},
                        Case{"cents E\n", "needs a pitch class"}, Case{"intonation nothing-here\n", "no tuning named"},
                        Case{"intonation ../quvi2\n", "character a file name cannot"}}) {
    const std::string out = run(c.script, 2);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.script << " -> " << out;
  }
}

}  // namespace
}  // namespace mk
