// The whole sound bank, rendered once into a temporary cache and checked
// sound by sound: it exists, it sounds its key's note, sustained sounds loop
// seamlessly, plucked ones end in silence, and the sets are equally loud.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/audio/sample_file.h"
#include "platform/audio/sample_locator.h"
#include "tools/soundbank/bank_builder.h"
#include "tools/soundbank/instrument_bank.h"
#include "tools/soundbank/pitch_estimate.h"
#include "tools/soundbank/sound_shaping.h"

namespace fs = std::filesystem;

namespace mk {
namespace {

class Bank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("mk_bank_test_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    BankBuilder bank({dir_->string()});
    double last = 0;
    bool monotonic = true;
    bank.start();
    while (!bank.done()) {
      double p = bank.progress();
      if (p < last) monotonic = false;
      last = p;
    }
    bank.wait();
    ok_ = !bank.failed() && monotonic && bank.progress() == 1.0;
    if (!ok_) std::fprintf(stderr, "bank render: %s\n", bank.error().c_str());
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }

  static Sample load(const std::string& name) {
    Sample s;
    load_sample_file((*dir_ / (name + ".wav")).string(), 48000, &s);
    return s;
  }

  static fs::path* dir_;
  static bool ok_;
};

fs::path* Bank::dir_ = nullptr;
bool Bank::ok_ = false;

TEST_F(Bank, EverySoundExists) {
  ASSERT_TRUE(ok_);
  int count = 0;
  for (const auto& in : bank_instruments()) {
    for (int k = 0; k < 25; ++k) {
      std::string name = std::string(in.prefix) + std::to_string(k);
      Sample s = load(name);
      ASSERT_GT(s.frames(), 48000 / 2) << name;
      EXPECT_EQ(s.channels, 1) << name;
      EXPECT_LE(peak(s), 1.0f) << name;
      if (in.sustained) {
        EXPECT_GT(s.loop_end, s.loop_start) << name;
        EXPECT_LT(s.loop_end, s.frames()) << name;  // a release tail follows
      } else {
        EXPECT_EQ(s.loop_end, 0) << name;
      }
      // Every sound ends in silence.
      EXPECT_EQ(s.data.back(), 0.0f) << name;
      ++count;
    }
  }
  EXPECT_EQ(count, 375);
  for (const char* jingle : {"jingle_logo", "jingle_intro"}) {
    Sample s = load(jingle);
    EXPECT_EQ(s.channels, 2) << jingle;
    EXPECT_GT(s.frames(), 48000) << jingle;
    EXPECT_LT(s.frames(), 48000 * 6) << jingle;
  }
}

TEST_F(Bank, EveryKeySoundsItsNote) {
  ASSERT_TRUE(ok_);
  double worst = 0;
  std::string worst_name;
  for (const auto& in : bank_instruments()) {
    for (int k = 0; k < 25; ++k) {
      std::string name = std::string(in.prefix) + std::to_string(k);
      Sample s = load(name);
      double want = midi_hz(key_note(in, k));
      double c = tuning_error_cents(s, key_note(in, k));
      EXPECT_LE(std::fabs(c), 3.0) << name << " is " << c << " cents from " << want << " Hz";
      // No octave slip: nothing sounds an octave below the note.
      size_t from = in.sustained ? static_cast<size_t>(s.loop_start) : 48000 / 8;
      size_t n = std::min<size_t>(s.data.size() - from, 48000 / 2);
      EXPECT_GT(band_level_db(&s.data[from], n, 48000, want),
                band_level_db(&s.data[from], n, 48000, want / 2) + 10) << name;
      if (std::fabs(c) > worst) { worst = std::fabs(c); worst_name = name; }
    }
  }
  std::printf("largest tuning error: %.2f cents (%s)\n", worst, worst_name.c_str());
}

TEST_F(Bank, SustainedSoundsLoopSeamlessly) {
  ASSERT_TRUE(ok_);
  for (const auto& in : bank_instruments()) {
    if (!in.sustained) continue;
    for (int k = 0; k < 25; ++k) {
      std::string name = std::string(in.prefix) + std::to_string(k);
      Sample s = load(name);
      const auto& y = s.data;
      int64_t ls = s.loop_start, le = s.loop_end;
      ASSERT_GT(ls, 48);
      double power = 0;
      for (int64_t i = ls; i < le; ++i) power += double(y[i]) * y[i];
      power /= static_cast<double>(le - ls);
      // What the jump back plays just before it must be what leads into the
      // loop's start in the sound itself.
      double diff = 0;
      const int K = 48;
      for (int j = -K; j < 0; ++j) {
        double d = double(y[le + j]) - y[ls + j];
        diff += d * d;
      }
      diff /= K;
      double db = 10 * std::log10(std::max(diff, 1e-30) / power);
      EXPECT_LT(db, -50) << name;
      // No pulse: no swell or decay over the loop (slow beating of the
      // sound's own is allowed for).
      const size_t third = static_cast<size_t>(le - ls) / 3;
      EXPECT_NEAR(k_weighted_db(&y[ls], third), k_weighted_db(&y[le - third], third), 2.0) << name;
    }
  }
}

TEST_F(Bank, InstrumentsAreEquallyLoud) {
  ASSERT_TRUE(ok_);
  std::map<std::string, double> level;
  for (const auto& in : bank_instruments()) {
    double power = 0;
    for (int k = 0; k < 25; ++k)
      power += std::pow(10.0, sound_loudness_db(load(std::string(in.prefix) + std::to_string(k))) / 10);
    level[in.prefix] = 10 * std::log10(power / 25);
  }
  for (const auto& [prefix, db] : level) EXPECT_NEAR(db, level["Piano"], 1.0) << prefix;
}

TEST_F(Bank, CacheIsStampedAndLoads) {
  ASSERT_TRUE(ok_);
  BankBuilder again({dir_->string()});
  EXPECT_TRUE(again.up_to_date());
  // A changed render table, or a lost file, renders again.
  std::vector<RenderJob> changed = bank_jobs();
  changed[3].length += 0.1;
  EXPECT_FALSE(BankBuilder({dir_->string()}, changed).up_to_date());
  fs::rename(*dir_ / "Bouq7.wav", *dir_ / "Bouq7.keep");
  EXPECT_FALSE(BankBuilder({dir_->string()}).up_to_date());
  fs::rename(*dir_ / "Bouq7.keep", *dir_ / "Bouq7.wav");

  // The engine finds the sounds by name through the locator.
  SamplerSound sound({}, SampleLocator({(*dir_ / "nothing").string(), dir_->string()}).source());
  SoundId piano = sound.sound("Piano12");
  SoundId jingle = sound.sound("jingle_logo");
  ASSERT_TRUE(sound.wait_loaded(10000));
  EXPECT_TRUE(sound.loaded(piano));
  EXPECT_TRUE(sound.loaded(jingle));
  sound.play(piano, false);
  std::vector<float> buf(2 * 4800);
  sound.mix(buf.data(), 4800);
  float p = 0;
  for (float v : buf) p = std::max(p, std::fabs(v));
  EXPECT_GT(p, 0.05f);
}

TEST(BankRender, CancelledRenderLeavesNoStamp) {
  fs::path dir = fs::temp_directory_path() / ("mk_bank_cancel_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    BankBuilder bank({dir.string(), kGeneralMidiSoundfont, 48000, 1, "bank.stamp"});
    bank.start();
    bank.cancel();
    bank.wait();
    EXPECT_TRUE(bank.done());
    EXPECT_TRUE(bank.failed());
    EXPECT_FALSE(fs::exists(dir / "bank.stamp"));
  }
  // A missing soundfont fails with a message.
  BankBuilder bad({dir.string(), "/nonexistent.sf2", 48000, 1, "bank.stamp"});
  EXPECT_FALSE(bad.run());
  EXPECT_NE(bad.error().find("soundfont"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mk
