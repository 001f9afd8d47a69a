/*
 * Tests the reading and writing of sound files and the choice between two folders that may hold
 * the same sound. The fixture gives each test a scratch folder, and the files in it come from
 * save_sample_file, from WAV bytes put together by hand, or straight from libsndfile when the
 * sample format matters. They are then read back through load_sample_file or SampleLocator, and
 * frame counts, channels, loop points, values and error texts are compared.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "audio/sample_file.h"
#include "audio/sample_locator.h"

namespace fs = std::filesystem;

namespace mk {
namespace {

class SampleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name go into the folder name, so tests running at the same
    // time in separate processes don't delete each other's files.
    dir_ = fs::temp_directory_path() /
           ("mk_sample_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of this name, and its files would be
    // found by the locator tests.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
    fs::create_directories(dir_ / "cache");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Interleaved sine with a peak of 0.5. Channel c is shifted by c radians, so swapped or doubled
  // channels don't compare equal; channel 0 starts at phase 0, which the rate conversion test
  // counts on.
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
    // One 16-bit step plus a little for float rounding, so a file stored as 16-bit passes.
    for (size_t i = 0; i < s.data.size(); ++i)
      ASSERT_NEAR(back.data[i], s.data[i], 1.0 / 32768 + 1e-6) << i;
  }
}

TEST_F(SampleFiles, OtherRatesAreConvertedOnLoading) {
  Sample s = tone(44100, 1, 1000, 44100);
  // Loop points count frames at the file's own rate and must scale with it: 4410 * 48000 / 44100 =
  // 4800. The end is one past the last frame, so it may be off by as much as the converted length.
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

// A 16-bit PCM WAV written by hand, so that any rate or channel count can
// be made, however odd.
std::string wav_bytes(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames) {
  // Low byte first, as WAV wants it, whatever the host's byte order: 48000 (0xBB80) becomes 80 BB
  // 00 00.
  auto u32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [](std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
  };
  const std::uint32_t data = frames * channels * 2;
  std::string w = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data header make 36. 100 mono frames give 200 data bytes and a size of 236.
  u32(w, 36 + data);
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 1);
  u16(w, channels);
  u32(w, rate);
  u32(w, rate * channels * 2);
  u16(w, static_cast<std::uint16_t>(channels * 2));
  u16(w, 16);
  w += "data";
  u32(w, data);
  // The mask keeps values within 0 to 16383, so none turns negative as a signed 16-bit sample: i =
  // 443 gives 16391, which wraps to 7.
  for (std::uint32_t i = 0; i < frames * channels; ++i) u16(w, static_cast<std::uint16_t>((i * 37) & 0x3fff));
  return w;
}

TEST_F(SampleFiles, RatesChannelsAndLengthsOutsideTheLimitsAreRefused) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t frames;
    double max_seconds;
    const char* refused;  // nullptr: read
  };
  // The rates sit on both sides of each limit. The 1 Hz file has just 50 frames, so at 50 s it is
  // within the length limit and only its rate can refuse it. The last two rows are the same 61 s
  // file under different limits.
  const Case cases[] = {
      {1, 1, 50, kMaxKeySoundSeconds, "sample rate 1 Hz"},
      {7999, 1, 100, kMaxKeySoundSeconds, "sample rate"},
      {8000, 1, 100, kMaxKeySoundSeconds, nullptr},
      {384000, 2, 1000, kMaxKeySoundSeconds, nullptr},
      {384001, 1, 100, kMaxKeySoundSeconds, "sample rate"},
      {48000, 3, 100, kMaxKeySoundSeconds, "channels"},
      {8000, 1, 8000 * 61, kMaxKeySoundSeconds, "longer than 60 s"},
      {8000, 1, 8000 * 61, kMaxTakeSeconds, nullptr},  // a voice take may be longer
  };
  for (const Case& c : cases) {
    const auto path = dir_ / "user" / "odd.wav";
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before it is loaded; each round overwrites the last one.
    std::ofstream(path, std::ios::binary) << wav_bytes(c.rate, c.channels, c.frames);
    Sample out;
    std::string error;
    const bool ok = load_sample_file(path.string(), 48000, &out, &error, c.max_seconds);
    if (c.refused) {
      EXPECT_FALSE(ok) << c.rate << " Hz " << c.channels;
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
    } else {
      EXPECT_TRUE(ok) << c.rate << " Hz: " << error;
      EXPECT_EQ(out.channels, c.channels);
    }
  }
}

// The engine keeps a file's values at the file's width: 16-bit ones as
// 16-bit values (converted to the output rate, still 16-bit), wider ones as
// floats; values of a float file that are no numbers read as silence.
TEST_F(SampleFiles, TheEngineKeepsAFilesOwnWidth) {
  struct Case {
    int format, rate;
    bool pcm16;
  };
  const std::string path = (dir_ / "w.wav").string();
  for (Case c : {Case{SF_FORMAT_PCM_16, 48000, true}, Case{SF_FORMAT_PCM_16, 44100, true},
                 Case{SF_FORMAT_PCM_U8, 48000, true}, Case{SF_FORMAT_PCM_24, 48000, false},
                 Case{SF_FORMAT_FLOAT, 48000, false}}) {
    SCOPED_TRACE(std::to_string(c.format) + " at " + std::to_string(c.rate));
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | c.format;
    std::vector<float> v(4410);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(0.5 * std::sin(i * 0.05));
    if (c.format == SF_FORMAT_FLOAT) v[100] = std::nanf("");
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_writef_float(f, v.data(), static_cast<sf_count_t>(v.size()));
    // Closing completes the file, so it has to come before the load below.
    sf_close(f);

    Sample s;
    ASSERT_TRUE(load_sample_file(path, 48000, &s, nullptr, kMaxKeySoundSeconds, SampleWidth::source));
    EXPECT_EQ(s.is_pcm16(), c.pcm16);
    EXPECT_NEAR(static_cast<double>(s.frames()), 4410.0 * 48000 / c.rate, 2);
    // Values can be compared one by one only where neither rate conversion nor 8-bit rounding has
    // changed them.
    if (c.pcm16 && c.rate == 48000 && c.format == SF_FORMAT_PCM_16) {
      for (size_t i = 0; i < v.size(); ++i) ASSERT_NEAR(s.pcm16[i], v[i] * 32768, 1.0) << i;
    }
    if (!c.pcm16) {
      for (float x : s.data) ASSERT_TRUE(std::isfinite(x));
    }
    // This case is already at the output rate, so the NaN written at index 100 is still at index
    // 100.
    if (c.format == SF_FORMAT_FLOAT) {
      EXPECT_EQ(s.data[100], 0.0f);
    }
    // As floats when asked, for measuring.
    Sample floats;
    ASSERT_TRUE(load_sample_file(path, 48000, &floats));
    EXPECT_FALSE(floats.is_pcm16());
    EXPECT_EQ(floats.frames(), s.frames());
  }
}

// A user's sound at 1 Hz is skipped: the rendered sound plays instead.
TEST_F(SampleFiles, UnfitUserSoundFallsBackToTheRenderedOne) {
  std::ofstream(dir_ / "user" / "Aud3.wav", std::ios::binary) << wav_bytes(1, 1, 40000);
  // The length of 300 frames marks this file, so the frame count below tells which of the two was
  // loaded.
  ASSERT_TRUE(save_sample_file((dir_ / "cache" / "Aud3.wav").string(), tone(300, 1, 440, 48000), 48000));
  // The order of the folders is their priority: user before cache.
  SampleLocator locator({(dir_ / "user").string(), (dir_ / "cache").string()});
  Sample s;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(locator.load("Aud3", 48000, &s));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.frames(), 300);
  EXPECT_NE(said.find("Aud3.wav: sample rate 1 Hz"), std::string::npos) << said;
  // The skipped file is reported in a single line, and the successful load after it adds none.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

TEST_F(SampleFiles, LocatorPrefersTheUserFolder) {
  SampleLocator locator({(dir_ / "user").string(), (dir_ / "cache").string()});
  ASSERT_TRUE(save_sample_file((dir_ / "cache" / "Piano3.wav").string(),
                               tone(100, 1, 440, 48000), 48000));
  ASSERT_TRUE(save_sample_file((dir_ / "cache" / "Piano4.wav").string(),
                               tone(100, 1, 440, 48000), 48000));
  // Stereo here and mono in the cache, so the channel count shows which folder a sound came from.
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
  // Seen from the user folder this path leads to a file that exists, so the empty answer means the
  // name itself is refused.
  EXPECT_EQ(locator.find("../cache/Piano3"), "");
  EXPECT_EQ(locator.find(""), "");
}

}  // namespace
}  // namespace mk
