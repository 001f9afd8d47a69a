// Songs and sounds for the export tests: a temporary folder with song files
// written as the save control writes them, and pure sine key sounds whose
// pitch and onset can be measured exactly.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "export/song_export.h"
#include "audio/sample_file.h"
#include "platform/storage.h"
#include "tests/support/app_fixture.h"

namespace mk::test {

constexpr int kRate = 48000;
// Key 0 (C1) sounds MIDI note 48 in the test sounds.
inline double key_hz(int semitone) { return 440.0 * std::pow(2.0, (48 + semitone - 69) / 12.0); }

// A key sound of `seconds` that names `unity` as its note, as the sound
// bank writes them.
inline void write_key_sound(const std::filesystem::path& path, int unity, double seconds) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.string().c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f) << path;
  SF_INSTRUMENT inst{};
  inst.gain = 1;
  inst.basenote = static_cast<char>(unity);
  inst.velocity_hi = 127;
  inst.key_hi = 127;
  sf_command(f, SFC_SET_INSTRUMENT, &inst, sizeof inst);
  std::vector<float> x(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * i / kRate));
  sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(f);
}

struct TestNote {
  int key;
  double on, off;  // ms; off 0: never released
};

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("mk-export-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_ / "sounds");
    settings_.wav.sound_folders = {(dir_ / "sounds").string()};
    settings_.wav.app_files = test_assets();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Sine key sounds "<prefix>0".."<prefix>24": 300 ms at full level from the
  // first sample, then silence; key k at C1's note + its semitones.
  void make_sounds(const std::string& prefix, const std::vector<int>& semitones_of_key) {
    for (int k = 0; k < 25; ++k) {
      Sample s;
      s.channels = 1;
      const double hz = key_hz(semitones_of_key[static_cast<size_t>(k)]);
      for (int i = 0; i < kRate * 3 / 10; ++i) s.data.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / kRate)));
      ASSERT_TRUE(save_sample_file((dir_ / "sounds" / (prefix + std::to_string(k) + ".wav")).string(), s, kRate));
    }
  }

  // A song file as the save control writes it.
  std::filesystem::path write_song(const std::string& name, const std::vector<TestNote>& notes,
                                   const std::string& instruments, const std::string& mkam,
                                   const std::vector<int>& lowered, double music_time, int rhythm = -1,
                                   double rhythm_at = 0) {
    std::map<int, int> rows;
    std::string keis = "[Keis]\n";
    int max_row = 1;
    for (const TestNote& n : notes) {
      int& r = rows[n.key];
      keis += std::to_string(n.key) + "-" + std::to_string(r++) + "=" + std::to_string(static_cast<int>(n.on)) + "\n";
      if (n.off > 0)
        keis += std::to_string(n.key) + "-" + std::to_string(r++) + "=" + std::to_string(static_cast<int>(n.off)) + "\n";
      max_row = std::max(max_row, r + 1);
    }
    std::string tone = "[Tone]\n";
    for (int k : lowered) tone += "Key" + std::to_string(k) + "Tone=0.9715318\n";
    std::string text = keis + tone + "[Tool]\nMusic Ekaa=x\nMusic Mkam=" + mkam + "\nMusic InstroName=" + instruments +
                       "\n[ekaaa]\nsadaa=1000\nname=" + std::to_string(rhythm) +
                       "\nE_vol=80\nS_vol=1\nES_vol=1\nst=" + std::to_string(static_cast<int>(rhythm_at)) +
                       "\n[Prefs]\nMusic Row=" + std::to_string(max_row) + "\nMusic Keis=" + std::to_string(notes.size()) +
                       "\nMusic Time=" + std::to_string(music_time) + "\nMusic Date=1/1/2026.\nMusic Name=" + name +
                       "\n[Piano_2.0]\nVersion=v2.0\n";
    auto path = dir_ / (name + ".ini");
    EXPECT_TRUE(write_file_atomic(path, text));
    return path;
  }

  std::filesystem::path dir_;
  ExportSettings settings_;
};

}  // namespace mk::test
