// The rhythm loops of the sound bank: one per rhythm under its resource
// name, whole-file loops of whole bars that wrap round seamlessly, equally
// loud. A few are rendered; the table is checked for all 120.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "audio/sample_file.h"
#include "rhythm/bank_rhythms.h"
#include "rhythm/rhythm_catalogue.h"
#include "soundbank/bank_builder.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/rhythm_bank.h"
#include "soundbank/sound_shaping.h"

namespace fs = std::filesystem;

namespace mk {
namespace {

TEST(RhythmBank, OneLoopPerRhythmUnderItsResourceName) {
  const auto jobs = rhythm_jobs(bank_rhythms());
  ASSERT_EQ(jobs.size(), 120u);
  std::set<std::string> names, sounds;
  for (int s = 0; s < kRhythms; ++s) {
    const RenderJob& j = jobs[static_cast<size_t>(s)];
    EXPECT_EQ(j.name, rhythm_resource_name(377 + s));
    EXPECT_EQ(j.shape, Shape::kLoop) << j.name;
    EXPECT_GE(j.length, 4.0) << j.name;
    EXPECT_LE(j.length, 12.0) << j.name;
    ASSERT_FALSE(j.notes.empty()) << j.name;
    for (const ScoreNote& n : j.notes) {
      EXPECT_EQ(n.channel, 9) << j.name;  // the drum kit
      EXPECT_GE(n.time, 0) << j.name;
      EXPECT_LT(n.time, 2 * j.length) << j.name;
    }
    // Both passes play the same score.
    size_t first = 0;
    for (const ScoreNote& n : j.notes) first += n.time < j.length;
    EXPECT_EQ(2 * first, j.notes.size()) << j.name;
    names.insert(j.name);
    std::string score;
    for (const ScoreNote& n : j.notes)
      score += std::to_string(std::lround(n.time * 1000)) + ":" + std::to_string(n.key) + ",";
    EXPECT_TRUE(sounds.insert(score).second) << j.name;
  }
  EXPECT_EQ(names.size(), 120u);
  EXPECT_EQ(sounds.size(), 120u);  // no two rhythms sound alike
  // The bank rendered at first start holds the instruments and the loops.
  const auto all = full_bank_jobs(bank_rhythms());
  EXPECT_EQ(all.size(), bank_jobs().size() + 120);
  EXPECT_NE(bank_stamp(all, kGeneralMidiSoundfont), bank_stamp(bank_jobs(), kGeneralMidiSoundfont));
}

// A few loops of different families, rendered as the bank renders them.
class RhythmLoops : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("mk_rhythm_bank_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    std::vector<RenderJob> jobs;
    for (int s : kPicked) jobs.push_back(rhythm_job(bank_rhythms(), s));
    BankBuilder bank({dir_->string(), kGeneralMidiSoundfont, 48000, 2, "rhythm.stamp"}, jobs);
    ok_ = bank.run();
    if (!ok_) std::fprintf(stderr, "rhythm render: %s\n", bank.error().c_str());
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  static Sample load(int s) {
    Sample out;
    load_sample_file((*dir_ / (rhythm_resource_name(377 + s) + ".wav")).string(), 48000, &out);
    return out;
  }
  // maqsum, khaleeji, rumba, samai-like, dabke
  static constexpr int kPicked[] = {23, 61, 6, 82, 3};
  static fs::path* dir_;
  static bool ok_;
};
fs::path* RhythmLoops::dir_ = nullptr;
bool RhythmLoops::ok_ = false;

TEST_F(RhythmLoops, WholeFileLoopsOfTheirLengthAndEquallyLoud) {
  ASSERT_TRUE(ok_);
  std::vector<double> levels;
  for (int s : kPicked) {
    const Sample x = load(s);
    const RenderJob j = rhythm_job(bank_rhythms(), s);
    EXPECT_EQ(x.channels, 1);
    EXPECT_EQ(x.loop_end, 0) << j.name;  // the whole file loops
    EXPECT_NEAR(static_cast<double>(x.frames()), j.length * 48000, 1) << j.name;
    EXPECT_LE(peak(x), 1.0f);
    EXPECT_GT(peak(x), 0.05f) << j.name;
    levels.push_back(sound_loudness_db(x));
  }
  for (double db : levels) EXPECT_NEAR(db, levels[0], 1.0);
}

// Looping the file sounds exactly like playing the pattern on and on: a
// third pass rendered continuously equals the loop.
TEST_F(RhythmLoops, TheLoopWrapsRoundSeamlessly) {
  FluidRenderer renderer(48000);
  std::string error;
  ASSERT_TRUE(renderer.load(kGeneralMidiSoundfont, &error)) << error;
  for (int s : {23, 61}) {
    RenderJob j = rhythm_job(bank_rhythms(), s);
    Sample loop;
    ASSERT_TRUE(render_job(renderer, j, &loop, &error)) << error;
    RenderJob three = j;
    for (const ScoreNote& n : j.notes)
      if (n.time >= j.length) {
        ScoreNote m = n;
        m.time += j.length;
        three.notes.push_back(m);
      }
    std::vector<float> stereo;
    ASSERT_TRUE(renderer.render(three, 3 * j.length, 0, &stereo));
    const std::vector<float> mono = mono_mix(stereo, 2);
    const size_t n = static_cast<size_t>(loop.frames());
    const size_t from = mono.size() - n;
    double diff = 0, power = 0;
    for (size_t i = 0; i < n; ++i) {
      const double d = double(mono[from + i]) - loop.data[i];
      diff += d * d;
      power += double(loop.data[i]) * loop.data[i];
    }
    EXPECT_LT(10 * std::log10(std::max(diff, 1e-30) / power), -50) << j.name;
  }
}

}  // namespace
}  // namespace mk
