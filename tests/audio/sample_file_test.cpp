#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/sample_file.h"
#include "platform/audio/sample_locator.h"

namespace fs = std::filesystem;

namespace mk {
namespace {

class SampleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("mk_sample_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
    fs::create_directories(dir_ / "cache");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static Sample tone(int frames, int channels, double freq, int rate) {
    Sample s;
    s.channels = channels;
    s.data.resize(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        s.data[static_cast<size_t>(i * channels + c)] =
            static_cast<float>(0.5 * std::sin(2 * M_PI * freq * i / rate + c));
    return s;
  }

  fs::path dir_;
};

TEST_F(SampleFiles, RoundTripKeepsDataAndLoop) {
  for (int channels : {1, 2}) {
    Sample s = tone(4800, channels, 440, 48000);
    s.loop_start = 1000;
    s.loop_end = 4000;
    std::string path = (dir_ / "t.wav").string();
    std::string error;
    ASSERT_TRUE(save_sample_file(path, s, 48000, &error)) << error;
    EXPECT_FALSE(fs::exists(path + ".part"));
    Sample back;
    ASSERT_TRUE(load_sample_file(path, 48000, &back, &error)) << error;
    EXPECT_EQ(back.channels, channels);
    ASSERT_EQ(back.frames(), 4800);
    EXPECT_EQ(back.loop_start, 1000);
    EXPECT_EQ(back.loop_end, 4000);
    for (size_t i = 0; i < s.data.size(); ++i)
      ASSERT_NEAR(back.data[i], s.data[i], 1.0 / 32768 + 1e-6) << i;
  }
}

TEST_F(SampleFiles, OtherRatesAreConvertedOnLoading) {
  Sample s = tone(44100, 1, 1000, 44100);
  s.loop_start = 4410;
  s.loop_end = 44100;
  std::string path = (dir_ / "r.wav").string();
  ASSERT_TRUE(save_sample_file(path, s, 44100));
  Sample back;
  ASSERT_TRUE(load_sample_file(path, 48000, &back));
  EXPECT_NEAR(back.frames(), 48000, 2);
  EXPECT_EQ(back.loop_start, 4800);
  EXPECT_NEAR(back.loop_end, 48000, 2);
  // Still a 1 kHz tone: 48 frames a period at the new rate.
  for (int i = 1000; i < 2000; ++i)
    ASSERT_NEAR(back.data[static_cast<size_t>(i)],
                0.5 * std::sin(2 * M_PI * 1000 * i / 48000.0), 2e-3)
        << i;
}

TEST_F(SampleFiles, BadFilesFailCleanly) {
  Sample out;
  std::string error;
  EXPECT_FALSE(load_sample_file((dir_ / "none.wav").string(), 48000, &out, &error));
  EXPECT_FALSE(error.empty());
  std::ofstream(dir_ / "junk.wav") << "not a wave file at all";
  EXPECT_FALSE(load_sample_file((dir_ / "junk.wav").string(), 48000, &out, &error));
  Sample bad;
  bad.channels = 3;
  EXPECT_FALSE(save_sample_file((dir_ / "bad.wav").string(), bad, 48000));
}

TEST_F(SampleFiles, LocatorPrefersTheUserFolder) {
  SampleLocator locator({(dir_ / "user").string(), (dir_ / "cache").string()});
  ASSERT_TRUE(save_sample_file((dir_ / "cache" / "Piano3.wav").string(),
                               tone(100, 1, 440, 48000), 48000));
  ASSERT_TRUE(save_sample_file((dir_ / "cache" / "Piano4.wav").string(),
                               tone(100, 1, 440, 48000), 48000));
  ASSERT_TRUE(save_sample_file((dir_ / "user" / "Piano4.wav").string(),
                               tone(200, 2, 440, 48000), 48000));
  // A broken user file falls back to the rendered one.
  std::ofstream(dir_ / "user" / "Piano3.wav") << "broken";

  Sample s;
  ASSERT_TRUE(locator.load("Piano4", 48000, &s));
  EXPECT_EQ(s.channels, 2);
  ASSERT_TRUE(locator.load("Piano3", 48000, &s));
  EXPECT_EQ(s.channels, 1);
  EXPECT_EQ(locator.find("Piano4"), (dir_ / "user" / "Piano4.wav").string());
  EXPECT_FALSE(locator.load("Piano5", 48000, &s));
  EXPECT_EQ(locator.find("../cache/Piano3"), "");
  EXPECT_EQ(locator.find(""), "");
}

}  // namespace
}  // namespace mk
