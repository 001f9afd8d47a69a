// The exported WAV's levels and header: a ten-note chord in both voices over
// a rhythm stays at or under -1 dBTP in the file and under full scale on the
// live engine; a file above the ceiling (the limiter off) is scaled down to
// it and one under it is left as rendered; the format chunk is the
// extensible one for float.
#include <sndfile.h>

#include <fstream>

#include "audio/sample_locator.h"
#include "audio/sampler_sound.h"
#include "audio/true_peak.h"
#include "core/keyboard.h"
#include "performance/player.h"
#include "export/offline_song.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"
#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

std::vector<float> read_stereo(const std::filesystem::path& p) {
  SF_INFO info{};
  SNDFILE* f = sf_open(p.string().c_str(), SFM_READ, &info);
  if (!f || info.channels != 2) return {};
  std::vector<float> v(static_cast<size_t>(info.frames * 2));
  sf_readf_float(f, v.data(), info.frames);
  sf_close(f);
  return v;
}

float sample_peak(const std::vector<float>& v) {
  float p = 0;
  for (float x : v) p = std::max(p, std::abs(x));
  return p;
}

double true_peak(const std::vector<float>& v) {
  TruePeakMeter m;
  m.add(v.data(), static_cast<int64_t>(v.size() / 2));
  m.finish();
  return m.peak();
}

const double kCeiling = db_to_gain(-1.0);

class WavLevels : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    std::vector<int> chromatic(25);
    for (int k = 0; k < 25; ++k) chromatic[static_cast<size_t>(k)] = k;
    make_sounds("Aud", chromatic);
    make_sounds("Kanoon", chromatic);
    // A loud rhythm loop: half a second of a low tone at 0.8.
    Sample loop;
    for (int i = 0; i < kRate / 2; ++i) loop.data.push_back(static_cast<float>(0.8 * std::sin(2 * M_PI * 96 * i / kRate)));
    ASSERT_TRUE(save_sample_file((dir_ / "sounds" / (rhythm_resource_name(377) + ".wav")).string(), loop, kRate));
  }

  // Ten keys pressed together at 100 ms and let go at 250 ms, in Aud and
  // Kanoon, over rhythm 377 from 50 ms.
  std::filesystem::path chord_song() {
    std::vector<TestNote> notes;
    for (int k = 0; k < 10; ++k) notes.push_back({k, 100, 250});
    return write_song("chord", notes, "Aud+Kanoon", "none", {}, 1.0, 377, 50);
  }
};

TEST_F(WavLevels, ATenNoteChordInBothVoicesOverARhythmStaysUnderTheCeiling) {
  auto out = dir_ / "chord.wav";
  std::string error;
  ASSERT_TRUE(export_song(chord_song(), out, settings_, error)) << error;
  auto v = read_stereo(out);
  ASSERT_FALSE(v.empty());
  EXPECT_GT(sample_peak(v), 0.8f);  // loud: the limiter works, nothing is lost
  EXPECT_LE(sample_peak(v), kCeiling * 1.00001);  // -1 dBFS
  EXPECT_LE(true_peak(v), kCeiling * 1.00001);

  // The same chord played live on the engine as the desktop runs it.
  SamplerSound live({}, SampleLocator(settings_.wav.sound_folders).source());
  OfflineSong song(settings_.wav.app_files, &live, nullptr);
  ASSERT_TRUE(song.open(chord_song(), error)) << error;
  App& app = song.app();
  start_rhythm_sound(app);
  ASSERT_TRUE(live.wait_loaded(10000));
  for (int k = 0; k < 10; ++k) note_on(app, k);
  std::vector<float> block(2 * 256);
  float peak = 0;
  for (int b = 0; b < kRate / 256; ++b) {
    live.mix(block.data(), 256);
    peak = std::max(peak, sample_peak(block));
  }
  EXPECT_GT(peak, 0.8f);
  EXPECT_LE(peak, 1.0f);
  EXPECT_LE(peak, kCeiling * 1.00001);
}

TEST_F(WavLevels, OnlyAFileAboveTheCeilingIsScaledDownToIt) {
  settings_.wav.master.enabled = false;  // no master gain, no limiter
  std::string error;
  auto loud = dir_ / "loud.wav";
  ASSERT_TRUE(export_song(chord_song(), loud, settings_, error)) << error;
  auto v = read_stereo(loud);
  EXPECT_NEAR(true_peak(v), kCeiling, kCeiling * 1e-5);

  // A single note is left exactly as rendered: at its sample's values.
  auto quiet = dir_ / "quiet.wav";
  ASSERT_TRUE(export_song(write_song("one", {{3, 100, 250}}, "Aud", "none", {}, 1.0), quiet, settings_, error))
      << error;
  Sample source;
  ASSERT_TRUE(load_sample_file((dir_ / "sounds" / "Aud3.wav").string(), kRate, &source));
  EXPECT_EQ(sample_peak(read_stereo(quiet)), sample_peak(source.data));
}

TEST_F(WavLevels, TheFormatChunkIsTheExtensibleOneForFloat) {
  auto out = dir_ / "x.wav";
  std::string error;
  ASSERT_TRUE(export_song(write_song("x", {{3, 100, 250}}, "Aud", "none", {}, 1.0), out, settings_, error))
      << error;
  std::ifstream in(out, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(b.size(), 80u);
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  ASSERT_EQ(b.substr(0, 4), "RIFF");
  ASSERT_EQ(b.substr(8, 4), "WAVE");
  const size_t fmt = b.find("fmt ");
  ASSERT_NE(fmt, std::string::npos);
  EXPECT_EQ(u32(fmt + 4), 40u);             // the extensible chunk's size
  EXPECT_EQ(u16(fmt + 8), 0xFFFEu);         // WAVE_FORMAT_EXTENSIBLE
  EXPECT_EQ(u16(fmt + 10), 2u);             // stereo
  EXPECT_EQ(u32(fmt + 12), 48000u);
  EXPECT_EQ(u16(fmt + 22), 32u);            // bits per sample
  EXPECT_EQ(u16(fmt + 24), 22u);            // the extension's size
  EXPECT_EQ(u16(fmt + 26), 32u);            // valid bits
  EXPECT_EQ(u32(fmt + 28), 3u);             // front left and right
  // KSDATAFORMAT_SUBTYPE_IEEE_FLOAT
  EXPECT_EQ(b.substr(fmt + 32, 16), std::string("\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16));
}

}  // namespace
}  // namespace mk::test
