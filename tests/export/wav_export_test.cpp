// The exported WAV, measured: every note starts within 1 ms of its recorded
// time, a quarter-tone E sounds 50 cents below E, the file is 48 kHz stereo
// float, and it is written whole or not at all.
#include <sndfile.h>

#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

struct Wav {
  int rate = 0, channels = 0, format = 0;
  std::vector<float> left;
};

Wav read_wav(const std::filesystem::path& p) {
  Wav w;
  SF_INFO info{};
  SNDFILE* f = sf_open(p.string().c_str(), SFM_READ, &info);
  if (!f) return w;
  w.rate = info.samplerate;
  w.channels = info.channels;
  w.format = info.format;
  std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  for (sf_count_t i = 0; i < info.frames; ++i) w.left.push_back(all[static_cast<size_t>(i * info.channels)]);
  return w;
}

// Where sound begins after at least 20 ms of silence, in frames.
std::vector<int64_t> onsets(const std::vector<float>& x) {
  std::vector<int64_t> out;
  int64_t quiet = 1 << 30;
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i]) > 1e-4f) {
      if (quiet >= kRate / 50) out.push_back(static_cast<int64_t>(i));
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return out;
}

// Frequency of a sine between two frames: rising zero crossings, linearly
// interpolated, first to last.
double frequency(const std::vector<float>& x, int64_t from, int64_t to) {
  double first = -1, last = -1;
  int n = 0;
  for (int64_t i = from; i + 1 < to; ++i) {
    if (x[static_cast<size_t>(i)] < 0 && x[static_cast<size_t>(i + 1)] >= 0) {
      double t = static_cast<double>(i) + x[static_cast<size_t>(i)] / (x[static_cast<size_t>(i)] - x[static_cast<size_t>(i + 1)]);
      if (first < 0) first = t;
      else ++n;
      last = t;
    }
  }
  return n > 0 ? n * kRate / (last - first) : 0;
}

std::vector<int> semitones() {
  std::vector<int> s;
  const int white[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
  const int black[] = {1, 3, 6, 8, 10, 13, 15, 18, 20, 22};
  for (int w : white) s.push_back(w);
  for (int b : black) s.push_back(b);
  return s;
}

TEST_F(ExportTest, WavNotesStartOnTheirSampleAndTheQuarterToneEIsFiftyCentsLow) {
  make_sounds("Piano", semitones());
  // Odd milliseconds, none on a frame boundary of the live player; sine
  // sounds end after 300 ms, so each onset follows silence.
  const std::vector<TestNote> notes = {{0, 101, 400}, {2, 517, 800}, {4, 1003, 1300}, {9, 1499, 0}};
  auto song = write_song("Rast", notes, "Piano", "Rast_Do", {2, 6, 9, 13}, 2.0);
  auto out = dir_ / "rast.wav";
  std::string error;
  std::vector<double> told;
  ASSERT_TRUE(export_song(song, out, settings_, error, [&](double p) { told.push_back(p); })) << error;
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(told.back(), 1.0);

  Wav w = read_wav(out);
  EXPECT_EQ(w.rate, 48000);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  auto on = onsets(w.left);
  ASSERT_EQ(on.size(), notes.size());
  for (size_t i = 0; i < notes.size(); ++i)
    EXPECT_NEAR(static_cast<double>(on[i]) * 1000 / kRate, notes[i].on, 1.0) << "note " << i;

  // Key 2 is E1 (MIDI 52) lowered; key 4 is G1, natural.
  auto cents = [](double hz, double ref) { return 1200 * std::log2(hz / ref); };
  const double e = frequency(w.left, on[1] + 480, on[1] + 13920);
  EXPECT_NEAR(cents(e, key_hz(4)), -50.0, 0.5) << e << " Hz";
  const double g = frequency(w.left, on[2] + 480, on[2] + 13920);
  EXPECT_NEAR(cents(g, key_hz(7)), 0.0, 0.5) << g << " Hz";
  // E2 lowered too, in the other octave.
  const double e2 = frequency(w.left, on[3] + 480, on[3] + 13920);
  EXPECT_NEAR(cents(e2, key_hz(16)), -50.0, 0.5) << e2 << " Hz";
}

TEST_F(ExportTest, WavOfAnUnwritableFolderLeavesNothing) {
  make_sounds("Piano", semitones());
  auto song = write_song("x", {{0, 100, 200}}, "Piano", "none", {}, 0.5);
  std::string error;
  EXPECT_FALSE(export_song(song, dir_ / "no" / "such" / "x.wav", settings_, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

}  // namespace
}  // namespace mk::test
