/*
 * Measures the key sounds of a bank from their WAV files, holds them against limits and against
 * each other, and prints the result. report_bank lays out one row for each expected sound and lets
 * threads fill the rows; the comparisons follow on one thread, because they need the neighbours'
 * finished figures. Sounds are compared with the key a semitone below, instruments with each other
 * by average profile, envelope and level. print_report and report_summary read the finished
 * BankReport and change nothing in it.
 */
#include "tools/soundbank/bank_report.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "audio/sample_file.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/sound_measure.h"
#include "soundbank/wav_unity_note.h"

namespace mk {

namespace {

// One row of work: the figures for the report, plus the profile and envelope needed until the
// instruments are averaged. `ok` stays false when the file cannot be loaded.
struct Measured {
  SoundReport r;
  bool decays = false;  // a soundfont's struck or plucked key
  std::array<double, kFitPartials> profile{};
  std::array<double, kEnvelopePoints> envelope{};
  bool ok = false;
};

// Averages column by column. With no rows the inner division is never reached and the result is
// all zeros.
template <size_t N>
std::array<double, N> average(const std::vector<std::array<double, N>>& rows) {
  std::array<double, N> mean{};
  for (const auto& row : rows)
    for (size_t i = 0; i < N; ++i) mean[i] += row[i] / static_cast<double>(rows.size());
  return mean;
}

std::string fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

// A sound counts once however many flags it has, and the level spread counts once for the whole
// bank: 2 missing, 3 flagged sounds, 1 alike pair and levels apart make 7.
int BankReport::flagged() const {
  int n = static_cast<int>(missing.size());
  for (const auto& s : sounds) n += s.flags.empty() ? 0 : 1;
  for (const auto& p : pairs) n += p.alike() ? 1 : 0;
  return n + (levels_apart() ? 1 : 0);
}

BankReport report_bank(const std::string& dir, int rate, int threads) {
  std::vector<Measured> all;
  // The expected sounds come from the instrument table, not from the directory, so an absent file
  // shows up as missing. Keys run from 0 to 24 and name the files: prefix, then number.
  for (const auto& in : bank_instruments())
    for (int k = 0; k < 25; ++k) {
      Measured m;
      m.r.name = std::string(in.prefix) + std::to_string(k);
      m.r.group = in.prefix;
      m.r.note = key_note(in, k);
      m.decays = !in.sustained && in.synth == Synth::kGeneralMidi;
      all.push_back(std::move(m));
    }
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The counter hands each row to one thread, and `all` does not change size meanwhile, so the
    // rows need no lock.
    for (size_t i; (i = next++) < all.size();) {
      Measured& m = all[i];
      const std::string path = (std::filesystem::path(dir) / (m.r.name + ".wav")).string();
      Sample s;
      if (!load_sample_file(path, rate, &s)) continue;
      PitchError e = pitch_error(s, rate, m.r.note);
      m.r.period_cents = e.period;
      m.r.partials_cents = e.partials;
      m.r.loudness_db = sound_loudness_db(s, rate);
      m.r.held_db = integrated_loudness_db(s, 1.5, rate);
      // Other sounds keep the default of -200 dB, which the printing and the summary take as "not
      // measured".
      if (m.decays) {
        m.r.decay1_db = decay_db(s, 1.0, rate);
        m.r.decay2_db = decay_db(s, 2.0, rate);
      }
      m.r.seam_db = loop_seam_db(s);
      m.r.dc_dbfs = dc_offset_dbfs(s);
      m.r.seconds = static_cast<double>(s.frames()) / rate;
      m.r.looped = s.loop_end > 0;
      m.r.unity_note = wav_unity_note(path);
      m.profile = harmonic_profile_db(s, rate, m.r.note);
      m.envelope = attack_envelope_db(s, rate);
      m.ok = true;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();

  BankReport report;
  // Holds pointers into `all`, which must not grow or be reordered from here on. Unreadable sounds
  // are left out, so they never serve as a neighbour.
  std::map<std::string, std::map<int, const SoundReport*>> by_note;  // group -> note
  for (const auto& m : all)
    if (m.ok) by_note[m.r.group][m.r.note] = &m.r;
  for (auto& m : all) {
    if (!m.ok) {
      report.missing.push_back(m.r.name);
      continue;
    }
    SoundReport& r = m.r;
    auto below = by_note[r.group].find(r.note - 1);
    // The lowest key, or one whose lower neighbour is missing, has nothing to compare with: its
    // steps stay 0 and raise no flag.
    if (below != by_note[r.group].end()) {
      const SoundReport& b = *below->second;
      // Positive when this key is louder than the one below; the limit is applied to the size
      // alone.
      r.step_db = r.loudness_db - b.loudness_db;
      auto step = [](double a, double b) {
        // Once either key has faded below the audible level the step counts as 0: -20 against -23
        // dB gives 3, but -48 against -55 dB gives 0.
        return a > kDecayAudibleDb && b > kDecayAudibleDb ? std::fabs(a - b) : 0.0;
      };
      if (m.decays) r.decay_step_db = std::max(step(r.decay1_db, b.decay1_db), step(r.decay2_db, b.decay2_db));
    }
    // NaN needs its own test, since comparing it with the limit is false and a sound without a
    // measurable pitch would pass.
    auto off = [](double c) { return std::isnan(c) || std::fabs(c) > kPitchLimitCents; };
    if (off(r.period_cents)) r.flags.push_back("pitch by period");
    if (off(r.partials_cents)) r.flags.push_back("pitch by partials");
    if (std::fabs(r.step_db) > kStepLimitDb) r.flags.push_back("loudness step");
    if (r.decay_step_db > kDecayStepLimitDb) r.flags.push_back("decay step");
    if (r.seam_db > kSeamLimitDb) r.flags.push_back("loop seam");
    if (r.dc_dbfs > kDcLimitDbfs) r.flags.push_back("DC offset");
    if (r.unity_note != r.note) r.flags.push_back("unity note");
    // Stores a copy, so the steps and flags must be complete by now.
    report.sounds.push_back(r);
  }
  // Instruments against each other.
  std::vector<std::string> groups;
  std::map<std::string, std::vector<std::array<double, kFitPartials>>> profiles;
  std::map<std::string, std::vector<std::array<double, kEnvelopePoints>>> envelopes;
  for (const auto& m : all) {
    if (!m.ok) continue;
    // The list is still empty at a group's first sound, so each group is entered once, in the
    // table's order.
    if (profiles[m.r.group].empty()) groups.push_back(m.r.group);
    profiles[m.r.group].push_back(m.profile);
    envelopes[m.r.group].push_back(m.envelope);
  }
  std::map<std::string, double> loudness_power, held_power;
  std::map<std::string, int> keys;
  for (const auto& s : report.sounds) {
    // Decibels are summed as power and turned back after dividing by the number of keys, so loud
    // keys weigh more than in a plain mean of decibels.
    loudness_power[s.group] += std::pow(10.0, s.loudness_db / 10);
    held_power[s.group] += std::pow(10.0, s.held_db / 10);
    ++keys[s.group];
  }
  // The bounds start crossed over. If no sound was readable they stay so, and the check below
  // leaves both spreads at 0.
  double loud_lo = 1e9, loud_hi = -1e9, held_lo = 1e9, held_hi = -1e9;
  for (const auto& g : groups) {
    auto p = average(profiles[g]);
    auto e = average(envelopes[g]);
    InstrumentReport in{g, {p.begin(), p.end()}, {e.begin(), e.end()}};
    if (keys[g] > 0) {
      in.loudness_db = 10 * std::log10(loudness_power[g] / keys[g]);
      in.held_db = 10 * std::log10(held_power[g] / keys[g]);
      loud_lo = std::min(loud_lo, in.loudness_db), loud_hi = std::max(loud_hi, in.loudness_db);
      held_lo = std::min(held_lo, in.held_db), held_hi = std::max(held_hi, in.held_db);
    }
    report.instruments.push_back(in);
  }
  if (loud_hi >= loud_lo) {
    report.level_spread_db = loud_hi - loud_lo;
    report.held_spread_db = held_hi - held_lo;
  }
  // Starting b after a gives each pair once and none with itself: 4 instruments make 6 pairs.
  for (size_t a = 0; a < groups.size(); ++a)
    for (size_t b = a + 1; b < groups.size(); ++b) {
      PairReport p;
      p.a = groups[a];
      p.b = groups[b];
      p.profile_db = profile_distance_db(average(profiles[p.a]), average(profiles[p.b]));
      p.envelope_db = profile_distance_db(average(envelopes[p.a]), average(envelopes[p.b]));
      report.pairs.push_back(p);
    }
  return report;
}

// With `every_sound` off, the table shows flagged sounds alone and the instrument table is left
// out; missing files, alike pairs, the closest pair and the summary are printed either way.
void print_report(const BankReport& report, std::FILE* out, bool every_sound) {
  std::fprintf(out, "%-12s %4s %8s %8s %7s %6s %7s %7s %6s %4s %6s %6s %5s  %s\n", "sound",
               "note", "period", "partials", "loud", "step", "seam", "DC", "len", "smpl", "at 1s",
               "at 2s", "step", "flags");
  for (const auto& s : report.sounds) {
    if (!every_sound && s.flags.empty()) continue;
    std::string flags;
    for (const auto& f : s.flags) flags += (flags.empty() ? "" : ", ") + f;
    // A one-shot has no seam, so it gets a dash rather than a figure.
    std::string seam = s.looped ? fixed(s.seam_db, 1) : "-";
    auto decay = [](double db) { return db > -200 ? fixed(db, 1) : std::string("-"); };
    const bool decays = s.decay1_db > -200;
    // The strings made inside the call live until fprintf returns, so their c_str() pointers hold;
    // they must not be moved to pointers set beforehand.
    std::fprintf(out, "%-12s %4d %+8.2f %+8.2f %7.2f %+6.2f %7s %7.1f %6.2f %4d %6s %6s %5s  %s\n",
                 s.name.c_str(), s.note, s.period_cents, s.partials_cents, s.loudness_db,
                 s.step_db, seam.c_str(), s.dc_dbfs, s.seconds, s.unity_note,
                 decay(s.decay1_db).c_str(), decay(s.decay2_db).c_str(),
                 decays ? fixed(s.decay_step_db, 1).c_str() : "-", flags.c_str());
  }
  for (const auto& m : report.missing) std::fprintf(out, "%-12s missing or unreadable\n", m.c_str());
  if (every_sound) {
    std::fprintf(out, "%-10s %-47s %-49s %s\n", "instrument", "partials 1..8 (dB of their sum)",
                 "envelope at 10 25 50 100 200 400 800 1500 ms (dB under peak)", "level / 1.5 s");
    for (const auto& in : report.instruments) {
      std::string p, e;
      for (double v : in.profile_db) p += fixed(v, 0) + " ";
      for (double v : in.envelope_db) e += fixed(v, 0) + " ";
      std::fprintf(out, "%-10s %-47s %-49s %.2f / %.2f\n", in.group.c_str(), p.c_str(), e.c_str(),
                   in.loudness_db, in.held_db);
    }
  }
  // Keeps the closest pair even when none is alike, to show how much room is left.
  const PairReport* closest = nullptr;
  for (const auto& p : report.pairs) {
    if (p.alike())
      std::fprintf(out, "alike: %s and %s (profiles %.1f dB, attacks %.1f dB apart)\n", p.a.c_str(),
                   p.b.c_str(), p.profile_db, p.envelope_db);
    // The larger of the two distances decides, as alike() needs both to be small: a pair at 2 and
    // 9 dB counts as 9, so one at 5 and 5 dB is closer.
    if (!closest || std::max(p.profile_db, p.envelope_db) < std::max(closest->profile_db, closest->envelope_db))
      closest = &p;
  }
  if (report.levels_apart())
    std::fprintf(out, "instruments apart in level: %.2f dB by the attack and the second after it, %.2f dB by the first 1.5 s\n",
                 report.level_spread_db, report.held_spread_db);
  if (closest)
    std::fprintf(out, "closest instruments: %s and %s (profiles %.1f dB, attacks %.1f dB apart)\n",
                 closest->a.c_str(), closest->b.c_str(), closest->profile_db, closest->envelope_db);
  std::fprintf(out, "%s\n", report_summary(report).c_str());
}

// Finds the worst sound for each measure and puts the findings on one line. A measure that no
// sound has leaves its pointer null, and its part of the line is dropped.
std::string report_summary(const BankReport& report) {
  const SoundReport *period = nullptr, *partials = nullptr, *step = nullptr, *seam = nullptr,
                    *dc = nullptr, *longest = nullptr, *decay = nullptr;
  // Keeps the first of equals. The measure is passed as a plain function pointer, so the lambdas
  // given to it cannot capture anything.
  auto worse = [](const SoundReport*& w, const SoundReport& s, double (*f)(const SoundReport&)) {
    if (!w || f(s) > f(*w)) w = &s;
  };
  for (const auto& s : report.sounds) {
    // A pitch that could not be measured ranks as 1e9, worse than any real error, and is then
    // printed as the NaN it is.
    worse(period, s, [](const SoundReport& r) { return std::isnan(r.period_cents) ? 1e9 : std::fabs(r.period_cents); });
    worse(partials, s, [](const SoundReport& r) { return std::isnan(r.partials_cents) ? 1e9 : std::fabs(r.partials_cents); });
    worse(step, s, [](const SoundReport& r) { return std::fabs(r.step_db); });
    // Unlooped and undecaying sounds are kept out of the seam and decay rankings, where their
    // default figures would stand for measurements.
    if (s.looped) worse(seam, s, [](const SoundReport& r) { return r.seam_db; });
    worse(dc, s, [](const SoundReport& r) { return r.dc_dbfs; });
    worse(longest, s, [](const SoundReport& r) { return r.seconds; });
    if (s.decay1_db > -200) worse(decay, s, [](const SoundReport& r) { return r.decay_step_db; });
  }
  std::ostringstream o;
  o << report.sounds.size() << " key sounds";
  if (!report.missing.empty()) o << " (" << report.missing.size() << " missing)";
  // `period` is set by the first sound, together with `partials` and `step`, so this one test
  // covers all three.
  if (period)
    o << "; worst pitch by period " << fixed(period->period_cents, 2) << " cents (" << period->name
      << "), by partials " << fixed(partials->partials_cents, 2) << " cents (" << partials->name
      << "); worst neighbour step " << fixed(std::fabs(step->step_db), 2) << " dB (" << step->name
      << ")";
  if (decay)
    o << "; worst decay step " << fixed(decay->decay_step_db, 2) << " dB (" << decay->name << ")";
  if (!report.instruments.empty())
    o << "; instruments within " << fixed(report.level_spread_db, 2) << " dB of each other ("
      << fixed(report.held_spread_db, 2) << " dB by the first 1.5 s)";
  if (seam) o << "; worst loop seam " << fixed(seam->seam_db, 1) << " dB (" << seam->name << ")";
  if (dc) o << "; worst DC " << fixed(dc->dc_dbfs, 1) << " dBFS (" << dc->name << ")";
  if (longest) o << "; longest " << fixed(longest->seconds, 1) << " s (" << longest->name << ")";
  int alike = 0;
  // Counted again here because flagged() returns one total, in which the alike pairs are already
  // included.
  for (const auto& p : report.pairs) alike += p.alike() ? 1 : 0;
  o << "; " << alike << " instrument pairs alike; " << report.flagged() << " out of limits";
  return o.str();
}

}  // namespace mk
