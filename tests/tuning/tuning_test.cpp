/*
 * Checks the lowering of keys by a quarter tone against a model built from semitone arithmetic. A
 * lowered key lives in three places: a flag numbered from 1, a ratio in keytone and the pitch of
 * its sound. The fixture's lowered_keys reads the first two and reports any disagreement, while
 * sound_pitch reads the third, so a test can tell which of them a call changed. Expected sets come
 * from lowered_by_rule, which knows nothing of the presets under test. The plain tests at either
 * end cover the key numbering and the maqam names and need no running app.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/app_fixture.h"
#include "tuning/tuning.h"

namespace mk {
namespace {

// Semitones above C1 of each key index.
constexpr int kSemitone[kKeys] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21,
                                  23, 24, 1, 3, 6, 8, 10, 13, 15, 18, 20, 22};

// The keys a maqam lowers, from its rules: Rast the major third and seventh
// above the root, Baiati and Saba the major second, Sekah the root; every key
// of those pitch classes except the top C3.
std::set<int> lowered_by_rule(const std::string& family, const std::string& root) {
  // The position in this list picks the semitone in root_pc, so both must keep the same order.
  const std::vector<std::string> roots = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};
  const int root_pc[] = {0, 2, 4, 5, 7, 9, 11};
  // A root outside the list leaves r at -1, and the sums below would then name wrong classes;
  // callers must pass one of the seven names.
  int r = -1;
  for (size_t i = 0; i < roots.size(); ++i)
    if (roots[i] == root) r = root_pc[i];
  // A family without a rule, such as Kurd, keeps this empty, and the result is then no keys at
  // all.
  std::vector<int> steps;
  // Steps are semitones above the root. Rast on Re gives 2 + 4 = 6 and (2 + 11) % 12 = 1, so F#
  // and C#: keys 17, 22, 15 and 20.
  if (family == "Rast") steps = {4, 11};
  if (family == "Baiati" || family == "Saba") steps = {2};
  if (family == "Sekah") steps = {0};
  std::set<int> keys;
  for (int k = 0; k < kKeys; ++k)
    for (int s : steps)
      if (kSemitone[k] % 12 == (r + s) % 12 && kSemitone[k] != 24) keys.insert(k);
  return keys;
}

class TuningTest : public test::AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  // The returned set follows keytone; the flag is only compared with it. The checks do not stop
  // the loop, so one call reports every key that disagrees. Use it only where flags and ratios
  // should match.
  std::set<int> lowered_keys() {
    std::set<int> keys;
    for (int k = 0; k < kKeys; ++k) {
      bool flag = tonekey_sub(app(), flag_of_key(k)) == 1;
      bool low = app().keytone[k] == kQuarterTone;
      EXPECT_EQ(flag, low) << "flag and keytone of key " << k << " disagree";
      EXPECT_TRUE(app().keytone[k] == 1 || low) << k;
      if (low) keys.insert(k);
    }
    return keys;
  }
  double sound_pitch(int k) { return app().sound().pitch(app().InstroName[k]); }
};

// Flag n stands n - 1 semitones above C1, so flag 4 is Eb1, key 16, because black keys come after
// the 15 white ones. The set would hold fewer than 25 keys if two flags shared one.
TEST(KeyNumbering, FlagsCountTheKeysInChromaticOrder) {
  std::set<int> keys;
  for (int n = 1; n <= kKeys; ++n) {
    int k = key_of_flag(n);
    ASSERT_GE(k, 0);
    EXPECT_EQ(kSemitone[k], n - 1) << "flag " << n;
    EXPECT_EQ(flag_of_key(k), n);
    keys.insert(k);
  }
  EXPECT_EQ(keys.size(), 25u);
  EXPECT_EQ(key_of_flag(0), -1);
  EXPECT_EQ(key_of_flag(26), -1);
  EXPECT_EQ(flag_of_key(25), -1);
}

TEST_F(TuningTest, LowerAndRaiseSetFlagRatioAndSoundPitch) {
  // Empties the log first, so that the count of one below belongs to this lower_key alone.
  host().sound.take_log();
  lower_key(app(), 16);  // Eb1, flag 4
  EXPECT_EQ(tonekey_sub(app(), 4), 1);
  EXPECT_EQ(app().keytone[16], 0.9715318);
  ASSERT_EQ(host().sound.log().size(), 1u);
  EXPECT_EQ(host().sound.log()[0].op, "pitch");
  EXPECT_EQ(host().sound.log()[0].name, "Piano16");
  EXPECT_EQ(host().sound.log()[0].pitch, 0.9715318);

  raise_key(app(), 16);
  EXPECT_EQ(tonekey_sub(app(), 4), 0);
  EXPECT_EQ(app().keytone[16], 1);
  EXPECT_EQ(sound_pitch(16), 1);

  // Out of range: nothing happens.
  host().sound.take_log();
  lower_key(app(), -1);
  lower_key(app(), 25);
  EXPECT_TRUE(host().sound.log().empty());
  EXPECT_TRUE(lowered_keys().empty());
}

// The two resets clear different halves: Mset_off the flags and ratios, All_to_1 the ratios and
// sounds. A full return to natural needs both.
TEST_F(TuningTest, ResetsClearValuesOrSounds) {
  for (int k : {0, 9, 24}) lower_key(app(), k);
  Mset_off(app());
  EXPECT_TRUE(lowered_keys().empty());
  EXPECT_EQ(sound_pitch(9), kQuarterTone) << "Mset_off leaves the sounds alone";

  for (int k : {0, 9, 24}) lower_key(app(), k);
  All_to_1(app());
  // Read directly, since lowered_keys would report the flags that All_to_1 leaves set.
  for (int k = 0; k < kKeys; ++k) {
    EXPECT_EQ(app().keytone[k], 1);
    EXPECT_EQ(sound_pitch(k), 1);
  }
  EXPECT_EQ(tonekey_sub(app(), 1), 1) << "All_to_1 leaves the flags";
  EXPECT_EQ(tonekey_sub(app(), 17), 1);
  EXPECT_EQ(tonekey_sub(app(), 23), 1);
}

// PRESET(Rast, Do) becomes {"Rast", "Do", &Mset_Rast_Do}, so the names in a row cannot drift from
// the function it runs.
#define PRESET(f, r) {#f, #r, &Mset_##f##_##r}
#define ROOTS(f) PRESET(f, Do), PRESET(f, Re), PRESET(f, Mi), PRESET(f, Fa), PRESET(f, Sol), \
                 PRESET(f, La), PRESET(f, Si)
struct NamedPreset {
  const char* family;
  const char* root;
  void (*run)(App&);
};
const NamedPreset kNamed[] = {ROOTS(Rast), ROOTS(Baiati), ROOTS(Sekah), ROOTS(Saba)};
#undef ROOTS
#undef PRESET

TEST_F(TuningTest, EveryPresetLowersWhatItsRulesGive) {
  for (const NamedPreset& p : kNamed) {
    SCOPED_TRACE(std::string(p.family) + "_" + p.root);
    // Clears the flags and ratios of the preset before. Sounds may stay low from it, which is why
    // only the keys in want have their pitch checked.
    Mset_off(app());
    p.run(app());
    std::set<int> want = lowered_by_rule(p.family, p.root);
    EXPECT_EQ(lowered_keys(), want);
    EXPECT_FALSE(want.count(14)) << "C3 is never lowered";
    for (int k : want) EXPECT_EQ(sound_pitch(k), 0.9715318) << k;
  }
  // Ties the app's table to this list of 4 families by 7 roots, 28 in all; a preset added to one
  // alone fails here.
  EXPECT_EQ(maqam_presets().size(), std::size(kNamed));
}

TEST_F(TuningTest, SabaLowersWhatBaiatiLowers) {
  for (const char* root : kMaqamRoots) {
    apply_maqam(app(), "Baiati", root);
    std::set<int> baiati = lowered_keys();
    apply_maqam(app(), "Saba", root);
    EXPECT_EQ(lowered_keys(), baiati) << root;
  }
}

TEST_F(TuningTest, ApplyingAnyMaqamLeavesExactlyItsKeysLowered) {
  // Start from a tuning that no maqam has, to see it cleared.
  for (int k = 0; k < kKeys; k += 2) lower_key(app(), k);
  for (const char* family : kMaqamFamilies)
    for (const char* root : kMaqamRoots) {
      SCOPED_TRACE(std::string(family) + "_" + root);
      apply_maqam(app(), family, root);
      std::set<int> want = lowered_by_rule(family, root);
      EXPECT_EQ(lowered_keys(), want);
      // Covers the natural keys too: a sound left low by the starting tuning would differ from its
      // keytone of 1.
      for (int k = 0; k < kKeys; ++k) EXPECT_EQ(sound_pitch(k), app().keytone[k]) << k;
    }
}

TEST_F(TuningTest, SekahOnDoLeavesC3Natural) {
  apply_maqam(app(), "Sekah", "Do");
  EXPECT_EQ(lowered_keys(), (std::set<int>{0, 7}));
  EXPECT_EQ(tonekey_sub(app(), 25), 0);
}

TEST_F(TuningTest, RastThenKurdLeavesEveryKeyNatural) {
  apply_maqam(app(), "Rast", "Do");
  apply_maqam(app(), "Kurd", "Do");
  EXPECT_TRUE(lowered_keys().empty());
  for (int n = 1; n <= kKeys; ++n) EXPECT_EQ(tonekey_sub(app(), n), 0);
  for (int k = 0; k < kKeys; ++k) EXPECT_EQ(sound_pitch(k), 1) << k;
}

// Switching straight from one preset to another: every key sounds as its
// keytone says, so E1 and B1 of Rast do not keep sounding low under Baiati.
TEST_F(TuningTest, ApplyingAMaqamBringsEarlierLoweredSoundsBack) {
  apply_maqam(app(), "Rast", "Do");
  apply_maqam(app(), "Baiati", "Do");
  EXPECT_EQ(lowered_keys(), (std::set<int>{1, 8}));
  for (int k = 0; k < kKeys; ++k)
    EXPECT_EQ(sound_pitch(k), app().keytone[k]) << "key " << k << " sounds off its keytone";
}

// The match is exact and case-sensitive: one family, one underscore, one root, and nothing after
// it.
TEST(MaqamNames, RecognisedNames) {
  struct Case {
    const char* mkam;
    bool ok;
  } cases[] = {
      {"Rast_Do", true},  {"Saba_Si", true},   {"Ajam_Sol", true}, {"Nahawend_La", true},
      {"none", false},    {"Rast", false},     {"Rast_", false},   {"_Do", false},
      {"rast_Do", false}, {"Rast_Do_", false}, {"Rast_Ut", false}, {"Rast Do", false},
      {"", false},        {"Hijaz_Do", false},
  };
  for (const Case& c : cases) EXPECT_EQ(recognise_maqam(c.mkam), c.ok) << c.mkam;
  std::string f, r;
  ASSERT_TRUE(recognise_maqam("Nahawend_Sol", &f, &r));
  EXPECT_EQ(f, "Nahawend");
  EXPECT_EQ(r, "Sol");
}

}  // namespace
}  // namespace mk
