// The bank report: every key sound of a rendered bank measured (pitch by
// both methods, loudness and its step from the neighbouring key, loop seam,
// DC offset, length, unity note; for a soundfont's struck or plucked keys
// the decay at 1 and 2 s against the neighbour) and held against the bank's
// limits; every pair of instruments compared by harmonic profile and
// attack; and the instruments' levels against each other, by the attack
// and the second after it and by the first 1.5 s.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace mk {

constexpr double kPitchLimitCents = 3;
constexpr double kStepLimitDb = 1.5;
constexpr double kSeamLimitDb = -50;
constexpr double kDcLimitDbfs = -60;
constexpr double kDistinctDb = 6;
// Struck and plucked keys of a soundfont's instrument: the level at 1 s and
// at 2 s against the key a semitone below (both audible, above -50 dB).
constexpr double kDecayStepLimitDb = 1.5;
constexpr double kDecayAudibleDb = -50;
// The instruments' levels against each other, by either measure.
constexpr double kSetLevelLimitDb = 1;

struct SoundReport {
  std::string name;
  std::string group;        // the instrument's sound prefix
  int note = 0;             // the MIDI note it must sound
  double period_cents = 0;  // pitch error by the period (YIN)
  double partials_cents = 0;  // by the fit of partials 1..8
  double loudness_db = 0;
  double step_db = 0;       // loudness step from the key a semitone below
  double decay1_db = -200;  // level at 1 s and 2 s under the loudness (one-shots)
  double decay2_db = -200;
  double decay_step_db = 0;  // the larger step of the two from the key below
  double held_db = 0;       // the first 1.5 s as held, integrated
  double seam_db = -200;
  double dc_dbfs = -200;
  double seconds = 0;
  int unity_note = -1;
  bool looped = false;
  std::vector<std::string> flags;  // what is out of limits
};

struct PairReport {
  std::string a, b;
  double profile_db = 0;   // RMS difference of the average harmonic profiles
  double envelope_db = 0;  // RMS difference of the average attack envelopes
  bool alike() const { return profile_db < kDistinctDb && envelope_db < kDistinctDb; }
};

struct InstrumentReport {
  std::string group;
  std::vector<double> profile_db;   // average level of partials 1..8
  std::vector<double> envelope_db;  // average attack envelope
  double loudness_db = 0;           // mean power of its keys' loudness
  double held_db = 0;               // and of their first 1.5 s as held
};

struct BankReport {
  std::vector<SoundReport> sounds;
  std::vector<InstrumentReport> instruments;
  std::vector<PairReport> pairs;
  std::vector<std::string> missing;  // key sounds without a readable file
  // The instruments' levels: loudest minus quietest, by each measure.
  double level_spread_db = 0;
  double held_spread_db = 0;
  bool levels_apart() const {
    return level_spread_db > kSetLevelLimitDb || held_spread_db > kSetLevelLimitDb;
  }
  int flagged() const;  // sounds, pairs, levels and missing files out of limits
};

// Measures the bank in `dir` (files at `rate`), on up to `threads` threads.
BankReport report_bank(const std::string& dir, int rate = 48000, int threads = 4);

// One line a sound (only the flagged ones unless `every_sound`, which adds
// every instrument's average profile and envelope), the instrument pairs
// that are alike, and the summary.
void print_report(const BankReport& report, std::FILE* out, bool every_sound);

// The summary: the worst figure of each measure and what is flagged.
std::string report_summary(const BankReport& report);

}  // namespace mk
