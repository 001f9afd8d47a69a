/*
 * Reads a finished sample and returns its tuning, loudness, decay, loop and timbre figures without
 * changing it. All but the DC offset work on a mono mix, and a positive loop_end is what marks a
 * sound as looped. Pitch and harmonic profile share one steady stretch, while integrated loudness
 * and the envelope of looped sounds use the audio unrolled as if held. Decay levels are relative
 * to the attack loudness, so a change to that measure shifts them too. No state is kept between
 * calls, so they can run in any order.
 */
#include "soundbank/sound_measure.h"

#include <algorithm>
#include <cmath>

#include "soundbank/sound_shaping.h"

namespace mk {

namespace {

// Takes a power, not an amplitude, hence the factor 10: 0.01 gives -20 dB. Zero maps to -200
// rather than minus infinity.
double to_db(double power) { return power > 0 ? 10 * std::log10(power) : -200; }

// Mean square over [from, from + n) of mono audio.
double mean_square(const std::vector<float>& x, size_t from, size_t n) {
  double sum = 0;
  // A window running past the end is averaged over the samples it really has; one starting past
  // the end gives 0.
  size_t end = std::min(x.size(), from + n);
  for (size_t i = from; i < end; ++i) sum += double(x[i]) * x[i];
  return end > from ? sum / static_cast<double>(end - from) : 0;
}

}  // namespace

std::vector<float> steady_stretch(const Sample& s, int rate) {
  std::vector<float> mono = mono_mix(s.data, s.channels);
  std::vector<float> out;
  if (s.loop_end > 0) {
    const auto ls = mono.begin() + s.loop_begin(), le = mono.begin() + s.loop_finish();
    for (int pass = 0; pass < 2; ++pass) out.insert(out.end(), ls, le);
  } else {
    // Clamping the start to the size keeps the subtraction below from wrapping; a one-shot shorter
    // than 0.1 s yields an empty stretch. At 48000 Hz the stretch is samples 4800 to 28799.
    size_t from = std::min(mono.size(), static_cast<size_t>(rate / 10));
    size_t n = std::min(mono.size() - from, static_cast<size_t>(rate / 2));
    out.assign(mono.begin() + static_cast<long>(from), mono.begin() + static_cast<long>(from + n));
  }
  return out;
}

PitchError pitch_error(const Sample& s, int rate, int note) {
  const std::vector<float> x = steady_stretch(s, rate);
  const double want = midi_hz(note);
  PitchError e;
  double p = period_pitch_hz(x.data(), x.size(), rate, want);
  double f = partial_fit_hz(x.data(), x.size(), rate, want);
  // A method reports failure as a frequency of zero or less. The NAN stored for it carries through
  // heard(), so one failed method leaves no combined figure.
  e.period = p > 0 ? cents(p, want) : NAN;
  e.partials = f > 0 ? cents(f, want) : NAN;
  return e;
}

double sound_loudness_db(const Sample& s, int rate) {
  std::vector<float> mono = mono_mix(s.data, s.channels);
  const size_t w = static_cast<size_t>(rate / 100);
  size_t loudest = 0;
  // Starting below zero lets even a silent first window count as the loudest.
  double top = -1;
  for (size_t at = 0; at + w <= mono.size() && at < static_cast<size_t>(rate / 2); at += w) {
    double ms = mean_square(mono, at, w);
    // Keeps the end of the window, and the earliest one on a tie. At 48000 Hz a loudest window
    // starting at 4800 gives 5280, so samples 0 to 53279 are measured.
    if (ms > top) { top = ms; loudest = at + w; }
  }
  size_t n = std::min(mono.size(), loudest + static_cast<size_t>(rate));
  return k_weighted_db(mono.data(), n, rate);
}

std::vector<float> as_played(const Sample& s, double seconds, int rate) {
  std::vector<float> mono = mono_mix(s.data, s.channels);
  const size_t n = static_cast<size_t>(seconds * rate);
  if (s.loop_end > 0) {
    const auto ls = s.loop_begin(), le = s.loop_finish();
    // Drops whatever follows the loop, since a held note never reaches it.
    mono.resize(static_cast<size_t>(le));
    while (mono.size() < n && le > ls)
      mono.insert(mono.end(), mono.begin() + ls, mono.begin() + le);
  }
  mono.resize(n, 0.0f);
  return mono;
}

double integrated_loudness_db(const Sample& s, double seconds, int rate) {
  const std::vector<float> x = as_played(s, seconds, rate);
  return k_weighted_db(x.data(), x.size(), rate);
}

namespace {

// Decay levels at the given times, from one pass of the K-weighting.
std::vector<double> decays_at(const Sample& s, const std::vector<double>& times, int rate) {
  const std::vector<float> mono = mono_mix(s.data, s.channels);
  const std::vector<double> k = k_weighted(mono.data(), mono.size(), rate);
  // Running sum of squares: the power of any window is then one subtraction, however many times
  // are asked for.
  std::vector<double> sum(k.size() + 1, 0.0);
  for (size_t i = 0; i < k.size(); ++i) sum[i + 1] = sum[i] + k[i] * k[i];
  const double loudness = sound_loudness_db(s, rate);
  const size_t w = static_cast<size_t>(rate / 5);
  std::vector<double> out;
  for (double t : times) {
    // The window is centred on t, so times under 0.1 s reach before the start and give -200.
    const double from = t * rate - static_cast<double>(w) / 2;
    if (from < 0 || static_cast<size_t>(from) + w > k.size()) {
      out.push_back(-200);
      continue;
    }
    const size_t a = static_cast<size_t>(from);
    const double ms = (sum[a + w] - sum[a]) / static_cast<double>(w);
    out.push_back(ms > 0 ? 10 * std::log10(ms) - loudness : -200);
  }
  return out;
}

}  // namespace

double decay_db(const Sample& s, double at_seconds, int rate) {
  return decays_at(s, {at_seconds}, rate)[0];
}

std::vector<double> decay_curve_db(const Sample& s, double step, int rate) {
  std::vector<double> times;
  // A step of zero or less gives an empty curve. For a 1.2 s sound and a step of 0.5 the times are
  // 0, 0.5 and 1.0, the first always reading -200.
  for (size_t j = 0; step > 0 && j * step * rate < static_cast<double>(s.frames()); ++j) times.push_back(j * step);
  return decays_at(s, times, rate);
}

double loop_seam_db(const Sample& s) {
  if (s.loop_end <= 0) return -200;
  std::vector<float> y = mono_mix(s.data, s.channels);
  const int64_t ls = s.loop_begin(), le = s.loop_finish();
  // Compares up to 48 samples before each loop point; a loop starting at sample 0 has no lead-in
  // to compare.
  const int64_t k = std::min<int64_t>(48, ls);
  if (k <= 0 || le <= ls) return -200;
  double power = mean_square(y, static_cast<size_t>(ls), static_cast<size_t>(le - ls));
  double diff = 0;
  for (int64_t j = -k; j < 0; ++j) {
    double d = double(y[static_cast<size_t>(le + j)]) - y[static_cast<size_t>(ls + j)];
    diff += d * d;
  }
  diff /= static_cast<double>(k);
  // Mean squared difference over loop power: 0.0001 against 0.01 gives -20 dB. The tiny floor
  // keeps an exact match finite.
  return power > 0 ? to_db(std::max(diff, 1e-30) / power) : -200;
}

double dc_offset_dbfs(const Sample& s) {
  auto mean = [&](int64_t from, int64_t to) {
    double sum = 0;
    for (int64_t i = from * s.channels; i < to * s.channels; ++i) sum += s.data[static_cast<size_t>(i)];
    return to > from ? std::fabs(sum) / static_cast<double>((to - from) * s.channels) : 0.0;
  };
  double dc = mean(0, s.frames());
  if (s.loop_end > 0) dc = std::max(dc, mean(s.loop_begin(), s.loop_finish()));
  // The mean is an amplitude, hence 20: an offset of 0.01 reads -40 dB.
  return dc > 0 ? 20 * std::log10(dc) : -200;
}

std::array<double, kFitPartials> harmonic_profile_db(const Sample& s, int rate, int note) {
  const std::vector<float> x = steady_stretch(s, rate);
  double power[kFitPartials];
  partial_fit_hz(x.data(), x.size(), rate, midi_hz(note), power);
  double total = 0;
  for (double p : power) total += p;
  std::array<double, kFitPartials> db{};
  for (int k = 0; k < kFitPartials; ++k)
    db[static_cast<size_t>(k)] = total > 0 ? std::max(-80.0, to_db(power[k] / total)) : -80;
  return db;
}

std::array<double, kEnvelopePoints> attack_envelope_db(const Sample& s, int rate) {
  static const double at_ms[kEnvelopePoints] = {10, 25, 50, 100, 200, 400, 800, 1500};
  // Two seconds cover the last point, 1500 ms, and its 10 ms window, even when the loop ends
  // earlier.
  const std::vector<float> mono =
      s.loop_end > 0 ? as_played(s, 2.0, rate) : mono_mix(s.data, s.channels);
  const size_t w = static_cast<size_t>(rate / 100);  // 10 ms
  double top = 0;
  for (size_t at = 0; at + w <= mono.size(); at += w) top = std::max(top, mean_square(mono, at, w));
  std::array<double, kEnvelopePoints> db{};
  for (int i = 0; i < kEnvelopePoints; ++i) {
    size_t at = static_cast<size_t>(at_ms[i] * rate / 1000);
    double ms = at < mono.size() ? mean_square(mono, at, w) : 0;
    // The peak comes from back-to-back windows, while the 25 ms point straddles two of them, so it
    // can read slightly above 0 dB.
    db[static_cast<size_t>(i)] = top > 0 ? std::max(-60.0, to_db(ms / top)) : -60;
  }
  return db;
}

}  // namespace mk
