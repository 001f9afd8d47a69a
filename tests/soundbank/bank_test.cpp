// The whole sound bank as the first start renders it, rendered once into a
// temporary cache and checked sound by sound through the bank report: it
// exists, it sounds its key's note by both pitch methods, neighbouring keys
// are equally loud, sustained sounds loop seamlessly, plucked ones ring out
// into silence, no file carries DC, every file names its note, and no two
// instruments sound alike. Rendered a second time it is the same, byte for
// byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "audio/sample_file.h"
#include "audio/sample_locator.h"
#include "audio/sampler_sound.h"
#include "audio/true_peak.h"
#include "rhythm/bank_rhythms.h"
#include "soundbank/bank_builder.h"
#include "soundbank/bank_manifest.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/rhythm_bank.h"
#include "soundbank/sound_measure.h"
#include "soundbank/sound_shaping.h"
#include "tools/soundbank/bank_report.h"
#include "tools/soundbank/reference_voices.h"
#include "tools/soundbank/voice_measure.h"

namespace fs = std::filesystem;

namespace mk {
namespace {

class Bank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("mk_bank_test_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    BankBuilder bank({dir_->string()}, jobs());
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
    report_ = new BankReport(report_bank(dir_->string()));
    print_report(*report_, stdout, false);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete report_;
  }

  static std::vector<RenderJob> jobs() { return full_bank_jobs(bank_rhythms()); }

  static Sample load(const std::string& name) {
    Sample s;
    load_sample_file((*dir_ / (name + ".wav")).string(), 48000, &s);
    return s;
  }

  static fs::path* dir_;
  static bool ok_;
  static BankReport* report_;
};

fs::path* Bank::dir_ = nullptr;
bool Bank::ok_ = false;
BankReport* Bank::report_ = nullptr;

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

TEST_F(Bank, EveryKeySoundsItsNoteByBothMethods) {
  ASSERT_TRUE(ok_);
  ASSERT_TRUE(report_->missing.empty());
  ASSERT_EQ(report_->sounds.size(), 375u);
  for (const auto& s : report_->sounds) {
    EXPECT_LE(std::fabs(s.period_cents), kPitchLimitCents) << s.name << " by period";
    EXPECT_LE(std::fabs(s.partials_cents), kPitchLimitCents) << s.name << " by partials";
  }
}

TEST_F(Bank, NeighbouringKeysAreEquallyLoud) {
  ASSERT_TRUE(ok_);
  for (const auto& s : report_->sounds)
    EXPECT_LE(std::fabs(s.step_db), kStepLimitDb) << s.name << " against the key below";
}

TEST_F(Bank, CleanFilesThatNameTheirNote) {
  ASSERT_TRUE(ok_);
  for (const auto& s : report_->sounds) {
    EXPECT_LT(s.dc_dbfs, kDcLimitDbfs) << s.name;
    EXPECT_EQ(s.unity_note, s.note) << s.name;
    if (s.looped) {
      EXPECT_LT(s.seam_db, kSeamLimitDb) << s.name;
    }
  }
}

TEST_F(Bank, NoTwoInstrumentsAlike) {
  ASSERT_TRUE(ok_);
  EXPECT_EQ(report_->pairs.size(), 15u * 14 / 2);
  for (const auto& p : report_->pairs)
    EXPECT_FALSE(p.alike()) << p.a << " and " << p.b << ": profiles " << p.profile_db
                            << " dB, attacks " << p.envelope_db << " dB apart";
}

// No pulse while a key is held: no swell or decay over the loop (slow
// beating of the sound's own is allowed for).
TEST_F(Bank, LoopsHoldTheirLevel) {
  ASSERT_TRUE(ok_);
  for (const auto& in : bank_instruments()) {
    if (!in.sustained) continue;
    for (int k = 0; k < 25; ++k) {
      const std::string name = std::string(in.prefix) + std::to_string(k);
      Sample s = load(name);
      ASSERT_GT(s.loop_end, s.loop_start) << name;
      const size_t third = static_cast<size_t>(s.loop_end - s.loop_start) / 3;
      EXPECT_NEAR(k_weighted_db(&s.data[s.loop_start], third),
                  k_weighted_db(&s.data[s.loop_end - third], third), 2.0) << name;
    }
  }
}

// Struck and plucked notes ring until they are 60 dB under their peak; a
// low piano note rings for seconds.
TEST_F(Bank, OneShotsRingOutIntoSilence) {
  ASSERT_TRUE(ok_);
  for (const auto& in : bank_instruments()) {
    if (in.sustained) continue;
    for (int k : {0, 7, 14}) {
      const std::string name = std::string(in.prefix) + std::to_string(k);
      Sample s = load(name);
      const size_t w = 480;
      double top = 0;
      for (size_t at = 0; at + w <= s.data.size(); at += w)
        top = std::max(top, static_cast<double>(k_weighted_db(&s.data[at], w)));
      // The stretch just before the closing fade is already far down.
      const size_t before = s.data.size() - 48000 / 20 - w;
      EXPECT_LT(k_weighted_db(&s.data[before], w), top - 50) << name;
    }
  }
  EXPECT_GT(load("Piano0").frames(), 48000 * 5);
}

TEST_F(Bank, InstrumentsAreEquallyLoud) {
  ASSERT_TRUE(ok_);
  std::map<std::string, double> level;
  for (const auto& s : report_->sounds) level[s.group] += std::pow(10.0, s.loudness_db / 10) / 25;
  for (auto& [prefix, power] : level) power = 10 * std::log10(power);
  for (const auto& [prefix, db] : level) EXPECT_NEAR(db, level["Piano"], 1.0) << prefix;
}

// The instruments against each other, by the attack and the second after
// it and by the first 1.5 s as held: a quickly dying set and a held one
// are as loud by either.
TEST_F(Bank, InstrumentsWithinADecibelByBothMeasures) {
  ASSERT_TRUE(ok_);
  EXPECT_LE(report_->level_spread_db, kSetLevelLimitDb);
  EXPECT_LE(report_->held_spread_db, kSetLevelLimitDb);
}

// A sampled struck or plucked instrument decays alike across its
// soundfont's zones: at 1 s and at 2 s each key is within 1.5 dB of the
// key a semitone below.
TEST_F(Bank, DecaysMatchAcrossZones) {
  ASSERT_TRUE(ok_);
  int measured = 0;
  for (const auto& s : report_->sounds) {
    if (s.decay1_db <= -200) continue;
    ++measured;
    EXPECT_LE(s.decay_step_db, kDecayStepLimitDb)
        << s.name << ": " << s.decay1_db << " dB at 1 s, " << s.decay2_db << " dB at 2 s";
  }
  EXPECT_EQ(measured, 50);  // the piano's and the guitar's keys
}

// The modelled voices beside the sampled strings of their families, on the
// same notes, from the soundfonts of recorded notes. The Rababa moves in
// pitch, spectrum and noise as a sampled bowed string does, with a vibrato
// of 5 to 6 Hz that comes in after the attack and no partial lost to the
// bow. The Kanoon's and the bazaq's upper keys are no duller than the
// sampled plucks' and their attacks are as noisy as the cleanest of those.
TEST_F(Bank, ModelledVoicesLiveBesideSampledOnes) {
  ASSERT_TRUE(ok_);
  FluidRenderer renderer(48000);
  std::string error;
  ASSERT_TRUE(renderer.load(kGeneralMidiSoundfont, &error)) << error;
  struct Range {
    double lo = 1e9, hi = -1e9;
    void add(double v) { lo = std::min(lo, v), hi = std::max(hi, v); }
  };
  auto instrument = [](const std::string& prefix) {
    for (const auto& in : bank_instruments())
      if (prefix == in.prefix) return in;
    return bank_instruments()[0];
  };
  const double held = 2.5;
  const int keys[] = {0, 7, 14};

  const BankInstrument rababa = instrument("Rababa");
  Range sd, hnr, centroid, gap;
  for (const ReferenceFont& f : recorded_fonts())
    for (const ReferenceVoice& v : bowed_references())
      for (int k : keys) {
        const int note = key_note(rababa, k);
        const VoiceMeasure m = measure_voice(render_reference(renderer, f, v, note, true, held), 48000,
                                             midi_hz(note), true);
        sd.add(m.pitch_sd_cents), hnr.add(m.hnr_db), centroid.add(m.centroid_spread), gap.add(m.deepest_gap_db);
      }
  for (int k : keys) {
    const int note = key_note(rababa, k);
    const VoiceMeasure m = measure_voice(as_played(load("Rababa" + std::to_string(k)), held), 48000, midi_hz(note), true);
    const std::string name = "Rababa" + std::to_string(k);
    EXPECT_GE(m.pitch_sd_cents, sd.lo) << name;
    EXPECT_LE(m.pitch_sd_cents, sd.hi) << name;
    EXPECT_GE(m.hnr_db, hnr.lo) << name;
    EXPECT_LE(m.hnr_db, hnr.hi) << name;
    EXPECT_GE(m.centroid_spread, centroid.lo) << name;
    EXPECT_LE(m.deepest_gap_db, gap.hi) << name << ": partial " << m.deepest_gap_partial;
    EXPECT_GE(m.vibrato_hz, 5.0) << name;
    EXPECT_LE(m.vibrato_hz, 6.0) << name;
    EXPECT_GE(m.vibrato_onset_s, 0.2) << name;
    EXPECT_LE(m.vibrato_onset_s, 0.6) << name;
  }

  for (const char* prefix : {"Kanoon", "Santoor"}) {
    const BankInstrument in = instrument(prefix);
    for (int k : {7, 14}) {
      const int note = key_note(in, k);
      Range slope, attack;
      for (const ReferenceFont& f : recorded_fonts())
        for (const ReferenceVoice& v : plucked_references()) {
          const VoiceMeasure m = measure_voice(render_reference(renderer, f, v, note, false, held), 48000,
                                               midi_hz(note), false);
          slope.add(m.slope_db_per_octave), attack.add(m.attack_hnr_db);
        }
      const std::string name = prefix + std::to_string(k);
      const VoiceMeasure m = measure_voice(as_played(load(name), held), 48000, midi_hz(note), false);
      EXPECT_GE(m.slope_db_per_octave, slope.lo) << name;
      EXPECT_LE(m.attack_hnr_db, attack.hi) << name;
    }
  }
}

TEST_F(Bank, CacheIsStampedAndLoads) {
  ASSERT_TRUE(ok_);
  BankBuilder again({dir_->string()}, jobs());
  EXPECT_TRUE(again.up_to_date());
  // A changed render table, or a lost file, renders again.
  std::vector<RenderJob> changed = jobs();
  changed[3].length += 0.1;
  EXPECT_FALSE(BankBuilder({dir_->string()}, changed).up_to_date());
  fs::rename(*dir_ / "Bouq7.wav", *dir_ / "Bouq7.keep");
  EXPECT_FALSE(BankBuilder({dir_->string()}, jobs()).up_to_date());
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

// Through the engine's master gain and limiter, every key sound alone comes
// out as loud as its file within 1 dB and under the ceiling: the headroom is
// for chords, a single note is not touched by the limiter.
TEST_F(Bank, SingleNotesPassTheMasterStageWithinOneDecibel) {
  ASSERT_TRUE(ok_);
  SamplerSound sound({}, SampleLocator({dir_->string()}).source());
  const double ceiling = db_to_gain(MasterSettings{}.ceiling_dbtp);
  std::vector<float> out;
  double worst_db = 0, loudest = 0;
  for (const auto& in : bank_instruments()) {
    for (int k = 0; k < 25; ++k) {
      const std::string name = std::string(in.prefix) + std::to_string(k);
      const Sample file = load(name);
      SoundId id = sound.sound(name);
      ASSERT_TRUE(sound.wait_loaded(10000));
      sound.play(id, false);
      const int frames = static_cast<int>(file.frames()) + sound.latency_frames();
      out.assign(2 * static_cast<size_t>(frames), 0.0f);
      for (int done = 0; done < frames; done += 512) sound.mix(out.data() + 2 * done, std::min(512, frames - done));
      double e_in = 0, e_out = 0;
      for (float x : file.data) e_in += double(x) * x;
      for (size_t i = 0; i < out.size(); i += 2) e_out += double(out[i]) * out[i];
      const double db = 10 * std::log10(e_out / e_in);
      EXPECT_GE(db, -1.0 - 1e-3) << name;
      EXPECT_LE(db, 0.0) << name;
      worst_db = std::min(worst_db, db);
      TruePeakMeter tp;
      tp.add(out.data(), frames);
      tp.finish();
      EXPECT_LE(tp.peak(), ceiling * 1.0001) << name;
      loudest = std::max(loudest, tp.peak());
      sound.keep_loaded(id, false);
      sound.update();
    }
  }
  std::printf("single notes through the master stage: at most %.2f dB quieter, loudest %.2f dBTP\n", -worst_db,
              20 * std::log10(loudest));
}

// The same stamp gives the same bytes, whatever thread renders what: the
// whole bank rendered again on another number of threads equals the first
// render file for file, jingles and rhythm loops included, and so does the
// record of it.
TEST_F(Bank, TwoRendersAreBitIdentical) {
  ASSERT_TRUE(ok_);
  const fs::path second = *dir_ / "again";
  BankBuilder bank({second.string(), kGeneralMidiSoundfont, 48000, 3, "bank.stamp"}, jobs());
  ASSERT_TRUE(bank.run()) << bank.error();
  BankManifest a, b;
  ASSERT_TRUE(read_manifest((*dir_ / "bank.stamp").string(), &a));
  ASSERT_TRUE(read_manifest((second / "bank.stamp").string(), &b));
  EXPECT_EQ(a.stamp, b.stamp);
  ASSERT_EQ(a.files.size(), jobs().size());
  int differing = 0;
  for (const RenderJob& j : jobs()) {
    FileRecord first, again;
    ASSERT_TRUE(record_file((*dir_ / (j.name + ".wav")).string(), &first)) << j.name;
    ASSERT_TRUE(record_file((second / (j.name + ".wav")).string(), &again)) << j.name;
    EXPECT_EQ(first, a.files[j.name]) << j.name << ": the record is the file";
    if (!(first == again)) {
      ++differing;
      ADD_FAILURE() << j.name << " differs between two renders";
    }
  }
  EXPECT_EQ(differing, 0);
  fs::remove_all(second);
}

// The record keeps what still holds and renders again what does not; a
// render that differs from its record is rendered once more.
TEST(BankRender, TheRecordKeepsWhatHoldsAndRendersWhatDoesNot) {
  const fs::path dir = fs::temp_directory_path() / ("mk_bank_record_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::vector<RenderJob> jobs;
  for (int k = 0; k < 3; ++k) jobs.push_back(key_job(bank_instruments()[2], k));  // Kanoon
  for (int k = 0; k < 2; ++k) jobs.push_back(key_job(bank_instruments()[3], k));  // Aud
  const BankSettings settings{dir.string(), kGeneralMidiSoundfont, 48000, 2, "bank.stamp"};
  const std::string stamp = (dir / "bank.stamp").string();
  auto bytes = [&](const std::string& name) {
    std::ifstream in(dir / (name + ".wav"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  {
    BankBuilder bank(settings, jobs);
    ASSERT_TRUE(bank.run()) << bank.error();
    EXPECT_EQ(bank.kept(), 0);
  }
  const std::string aud1 = bytes("Aud1");
  {
    BankBuilder bank(settings, jobs);
    EXPECT_TRUE(bank.up_to_date());
    ASSERT_TRUE(bank.run());
    EXPECT_EQ(bank.kept(), 5);
  }
  // A damaged file of the same size: a start still finds the bank there;
  // a run finds it out and renders its instrument, the same as before.
  {
    std::fstream f(dir / "Aud1.wav", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(20000);
    f.put('U');
  }
  {
    BankBuilder bank(settings, jobs);
    EXPECT_TRUE(bank.up_to_date());
    ASSERT_TRUE(bank.run());
    EXPECT_EQ(bank.kept(), 3);
    EXPECT_TRUE(bank.rendered_again().empty());
    EXPECT_EQ(bytes("Aud1"), aud1);
  }
  // A record the render does not give: rendered once more, and what the
  // renders agree on is recorded.
  BankManifest m;
  ASSERT_TRUE(read_manifest(stamp, &m));
  const FileRecord real = m.files["Kanoon0"];
  m.files["Kanoon0"].crc ^= 1;
  ASSERT_TRUE(write_manifest(stamp, m));
  {
    BankBuilder bank(settings, jobs);
    ASSERT_TRUE(bank.run());
    EXPECT_EQ(bank.kept(), 2);
    EXPECT_EQ(bank.rendered_again(), std::vector<std::string>{"Kanoon"});
    ASSERT_TRUE(read_manifest(stamp, &m));
    EXPECT_EQ(m.files["Kanoon0"], real);
  }
  // A stamp file that is not a record renders everything.
  {
    std::ofstream(stamp) << m.stamp << "\nKanoon0 twelve\n";
    BankBuilder bank(settings, jobs);
    EXPECT_FALSE(bank.up_to_date());
    ASSERT_TRUE(bank.run());
    EXPECT_EQ(bank.kept(), 0);
    EXPECT_TRUE(bank.up_to_date());
  }
  fs::remove_all(dir);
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
  // A voice whose own soundfont is not installed renders from the default
  // one, and the stamp says so.
  std::vector<RenderJob> jobs = {key_job(bank_instruments()[0], 0)};
  jobs[0].soundfont = "/nonexistent.sf2";
  BankBuilder fallback({dir.string()}, jobs);
  EXPECT_TRUE(fallback.jobs()[0].soundfont.empty());
  jobs[0].soundfont.clear();
  EXPECT_EQ(bank_stamp(fallback.jobs(), kGeneralMidiSoundfont), bank_stamp(jobs, kGeneralMidiSoundfont));
  // A missing default soundfont fails with a message.
  BankBuilder bad({dir.string(), "/nonexistent.sf2", 48000, 1, "bank.stamp"});
  EXPECT_FALSE(bad.run());
  EXPECT_NE(bad.error().find("soundfont"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mk
