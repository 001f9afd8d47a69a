#include "soundbank/level_matching.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "soundbank/sound_measure.h"
#include "soundbank/sound_shaping.h"

namespace mk {

namespace {

constexpr double kDecayFrom = 0.2;    // seconds: the attack is left as it is
constexpr double kDecayFull = 0.5;    // and the matching is whole from here on
constexpr double kDecayStep = 0.05;   // seconds between envelope points
constexpr int kDecaySmooth = 3;       // points either side: the slow envelope over 0.5 s
constexpr double kMostBoostDb = 10;   // a key is raised at most this much
constexpr double kMostCutDb = 20;     // and lowered at most this much
constexpr double kAudibleDb = -50;    // under this the decay is not matched

std::map<std::string, std::vector<size_t>> groups_of(const std::vector<RenderJob>& jobs, size_t n) {
  std::map<std::string, std::vector<size_t>> groups;
  for (size_t i = 0; i < jobs.size() && i < n; ++i) groups[jobs[i].group].push_back(i);
  return groups;
}

// Straight line through (x, y), weighted alike: its slope and its value at
// the mean of x.
struct Line {
  double slope = 0, mean_x = 0, mean_y = 0;
  double at(double x) const { return mean_y + slope * (x - mean_x); }
};
Line fit(const std::vector<double>& x, const std::vector<double>& y) {
  Line l;
  const double n = static_cast<double>(x.size());
  if (x.empty()) return l;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
  const double den = n * sxx - sx * sx;
  l.slope = den > 0 ? (n * sxy - sx * sy) / den : 0;
  l.mean_x = sx / n;
  l.mean_y = sy / n;
  return l;
}

bool is_key_group(const std::vector<RenderJob>& jobs, const std::vector<size_t>& members) {
  bool keys = members.size() > 2;
  for (size_t i : members) keys = keys && jobs[i].tune_note >= 0;
  return keys;
}

}  // namespace

void match_decays(const std::vector<RenderJob>& jobs, std::vector<Sample>& samples, int rate) {
  for (const auto& group : groups_of(jobs, samples.size())) {
    const std::vector<size_t>& members = group.second;
    bool matched = is_key_group(jobs, members);
    for (size_t i : members)
      matched = matched && jobs[i].shape == Shape::kRingOut && jobs[i].synth == Synth::kGeneralMidi;
    // Twice: the levels the decays are read against move with the first
    // correction.
    for (int pass = 0; matched && pass < 2; ++pass) {
      // Each key's envelope every 50 ms, in dB under its loudness, smoothed
      // over half a second: the decay, not its beating.
      std::vector<std::vector<double>> curves;
      size_t points = 0;
      for (size_t i : members) {
        curves.push_back(decay_curve_db(samples[i], kDecayStep, rate));
        points = std::max(points, curves.back().size());
      }
      std::vector<std::vector<double>> slow(members.size(), std::vector<double>(points, -200.0));
      for (size_t m = 0; m < members.size(); ++m) {
        std::vector<double> raw = curves[m];
        raw.resize(points, -200.0);
        for (size_t j = 0; j < points; ++j) {
          double sum = 0;
          int count = 0;
          for (int d = -kDecaySmooth; d <= kDecaySmooth; ++d) {
            const long k = static_cast<long>(j) + d;
            if (k >= 0 && k < static_cast<long>(points) && raw[static_cast<size_t>(k)] > -200)
              sum += raw[static_cast<size_t>(k)], ++count;
          }
          if (raw[j] > -200 && count > 0) slow[m][j] = sum / count;
        }
      }
      // At every moment the audible keys' decays on a straight line over
      // the notes; each key is drawn to it. A key that has died away, or
      // a moment too few keys reach, keeps the last correction.
      std::vector<std::vector<double>> correction(members.size(), std::vector<double>(points, 0.0));
      std::vector<double> last(members.size(), 0.0);
      for (size_t j = 0; j < points; ++j) {
        std::vector<double> x, y;
        for (size_t m = 0; m < members.size(); ++m)
          if (slow[m][j] > kAudibleDb) x.push_back(jobs[members[m]].tune_note), y.push_back(slow[m][j]);
        const double t = j * kDecayStep;
        const double in = std::clamp((t - kDecayFrom) / (kDecayFull - kDecayFrom), 0.0, 1.0);
        const Line line = fit(x, y);
        for (size_t m = 0; m < members.size(); ++m) {
          if (x.size() >= 3 && slow[m][j] > kAudibleDb)
            last[m] = std::clamp(line.at(jobs[members[m]].tune_note) - slow[m][j], -kMostCutDb, kMostBoostDb);
          correction[m][j] = last[m] * in * in * (3 - 2 * in);
        }
      }
      // The correction as a gain, linear between the points.
      for (size_t m = 0; m < members.size(); ++m) {
        Sample& s = samples[members[m]];
        std::vector<double> gain(points);
        for (size_t j = 0; j < points; ++j) gain[j] = std::pow(10.0, correction[m][j] / 20);
        for (int64_t f = 0; f < s.frames(); ++f) {
          const double pos = static_cast<double>(f) / rate / kDecayStep;
          const size_t j = std::min(points - 1, static_cast<size_t>(pos));
          const double frac = std::min(1.0, pos - static_cast<double>(j));
          const double g = j + 1 < points ? gain[j] * (1 - frac) + gain[j + 1] * frac : gain[j];
          if (g == 1) continue;
          for (int c = 0; c < s.channels; ++c)
            s.data[static_cast<size_t>(f * s.channels + c)] *= static_cast<float>(g);
        }
      }
    }
    for (size_t i : members)
      if (jobs[i].shape == Shape::kRingOut) end_ring_out(&samples[i], rate, kRingOutFloorDb);
  }
}

void match_levels(const std::vector<RenderJob>& jobs, std::vector<Sample>& samples, int rate) {
  for (const auto& group : groups_of(jobs, samples.size())) {
    const std::vector<size_t>& members = group.second;
    std::vector<double> level, integrated;
    for (size_t i : members) level.push_back(sound_loudness_db(samples[i], rate));
    // The keys of an instrument follow a straight line over its notes (the
    // soundfont's zones jump), tilted at most 0.2 dB a semitone.
    std::vector<double> want(members.size(), 0.0);
    const bool keys = is_key_group(jobs, members);
    if (keys) {
      std::vector<double> x;
      for (size_t i : members) x.push_back(jobs[i].tune_note);
      Line line = fit(x, level);
      line.slope = std::clamp(line.slope, -0.2, 0.2);
      for (size_t m = 0; m < members.size(); ++m)
        want[m] = line.slope * (x[m] - line.mean_x) - level[m];
      for (size_t i : members) integrated.push_back(integrated_loudness_db(samples[i], 1.5, rate));
    }
    // The group as a whole on its target: an instrument by the middle of
    // its two measures.
    auto mean_db = [&](const std::vector<double>& db) {
      double power = 0;
      for (size_t m = 0; m < members.size(); ++m) power += std::pow(10.0, (db[m] + want[m]) / 10);
      return power > 0 ? 10 * std::log10(power / members.size()) : -200;
    };
    const double now = keys ? (mean_db(level) + mean_db(integrated)) / 2 : mean_db(level);
    if (now <= -200) continue;
    const double offset = jobs[members[0]].loudness_db - now;
    // One gain for the whole group when a sound would clip.
    double room = 1;
    for (size_t m = 0; m < members.size(); ++m) {
      const double g = std::pow(10.0, (want[m] + offset) / 20);
      const float p = peak(samples[members[m]]);
      if (p * g > 0.97) room = std::min(room, 0.97 / (p * g));
    }
    for (size_t m = 0; m < members.size(); ++m)
      scale(&samples[members[m]], room * std::pow(10.0, (want[m] + offset) / 20));
  }
}

}  // namespace mk
