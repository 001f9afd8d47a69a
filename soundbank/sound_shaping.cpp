/*
 * Measures raw float audio and cuts, filters, fades and loops it into finished samples. For a
 * one-shot, the onset and the point where the sound has died are found on a mono average, and the
 * cuts are then made on the interleaved data at those frames. The sustain builder works on mono
 * alone: it picks a loop start and length, levels the stretch if asked, crossfades the loop's end
 * and adds a tail. Nothing is kept between calls.
 */
#include "soundbank/sound_shaping.h"

#include <algorithm>
#include <cmath>

#include "soundbank/biquad.h"

namespace mk {

namespace {

// Mean square over windows of `w` frames every `hop` frames.
std::vector<double> envelope(const std::vector<float>& x, size_t w, size_t hop) {
  // Running totals of the squares make a window's energy one subtraction, however long the window.
  // For x = 1, 2, 3 with w = 2 and hop = 1 the totals are 0, 1, 5, 14 and the result is 2.5, 6.5.
  std::vector<double> sum(x.size() + 1, 0.0);
  for (size_t i = 0; i < x.size(); ++i) sum[i + 1] = sum[i] + double(x[i]) * x[i];
  std::vector<double> e;
  // Only whole windows count, so input shorter than `w` gives an empty result. `hop` must be above
  // 0 or the loop would not advance.
  for (size_t s = 0; s + w <= x.size(); s += hop)
    e.push_back(std::max(0.0, sum[s + w] - sum[s]) / w);
  return e;
}

// Envelope value (RMS) at frame t, linearly between window centres.
double envelope_at(const std::vector<double>& e, size_t w, size_t hop, double t) {
  if (e.empty()) return 0;
  // Window i is centred on frame i * hop + w / 2. With w = 4800, hop = 480 and t = 2640, pos is
  // 0.5, halfway between the first two. Beyond the outer centres the end values hold.
  double pos = (t - w / 2.0) / hop;
  if (pos <= 0) return std::sqrt(e.front());
  size_t i = static_cast<size_t>(pos);
  if (i + 1 >= e.size()) return std::sqrt(e.back());
  double f = pos - i;
  return std::sqrt(e[i] * (1 - f) + e[i + 1] * f);
}

double correlation(const float* a, const float* b, size_t n) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return (aa > 0 && bb > 0) ? ab / std::sqrt(aa * bb) : 0;
}

}  // namespace

std::vector<float> mono_mix(const std::vector<float>& x, int channels) {
  if (channels <= 1) return x;
  std::vector<float> m(x.size() / channels);
  for (size_t i = 0; i < m.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += x[i * channels + c];
    m[i] = sum / channels;
  }
  return m;
}

int64_t onset_frame(const std::vector<float>& mono) {
  float p = 0;
  for (float v : mono) p = std::max(p, std::fabs(v));
  if (p <= 0) return 0;
  for (size_t i = 0; i < mono.size(); ++i)
    if (std::fabs(mono[i]) > p * 1e-3f) return static_cast<int64_t>(i);
  return 0;
}

std::vector<double> k_weighted(const float* x, size_t n, int rate) {
  // The two stages of the weighting, designed for the rate by the bilinear
  // transform (BS.1770's 48 kHz coefficients come out of the same).
  double k = std::tan(M_PI * 1681.974450955533 / rate);
  const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
  double q = 0.7071752369554196, a0 = 1 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
               (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  // k, q and a0 are reused for the second stage, so the shelf has to be built before they change.
  k = std::tan(M_PI * 38.13547087602444 / rate);
  q = 0.5003270373238773;
  a0 = 1 + k / q + k * k;
  Biquad highpass{1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  std::vector<double> y(n);
  for (size_t i = 0; i < n; ++i) y[i] = highpass.run(shelf.run(x[i]));
  return y;
}

double k_weighted_db(const float* x, size_t n, int rate) {
  double sum = 0;
  for (double y : k_weighted(x, n, rate)) sum += y * y;
  // A plain mean square, without the -0.691 offset that BS.1770 loudness adds: a mean of 0.01
  // gives -20.
  if (n == 0 || sum <= 0) return -200;
  return 10 * std::log10(sum / n);
}

void high_pass(std::vector<float>* x, int channels, int rate, double hz) {
  for (int ch = 0; ch < channels; ++ch) {
    // One filter per channel, as its memory of past samples would otherwise mix the channels.
    Biquad f = Biquad::high_pass(hz, rate);
    for (size_t i = static_cast<size_t>(ch); i < x->size(); i += static_cast<size_t>(channels))
      (*x)[i] = static_cast<float>(f.run((*x)[i]));
  }
}

void equalise(std::vector<float>* x, int channels, int rate,
              const std::vector<PeakingBand>& bands) {
  // Each band filters the output of the one before, so gains add up in dB where bands overlap.
  for (const PeakingBand& b : bands) {
    for (int ch = 0; ch < channels; ++ch) {
      Biquad f = Biquad::peaking(b.hz, b.gain_db, b.q, rate);
      for (size_t i = static_cast<size_t>(ch); i < x->size(); i += static_cast<size_t>(channels))
        (*x)[i] = static_cast<float>(f.run((*x)[i]));
    }
  }
}

namespace {

// The frame after the last 10 ms window within `floor_db` of the loudest;
// the length when there is none.
int64_t died_at(const std::vector<float>& mono, int rate, double floor_db) {
  const size_t w = static_cast<size_t>(rate / 100);
  std::vector<double> e = envelope(mono, w, w);
  double top = 0;
  for (double v : e) top = std::max(top, v);
  // The envelope holds power, not amplitude, hence the division by 10: -60 dB is a factor of 1e-6.
  const double floor = top * std::pow(10.0, floor_db / 10);
  // Searching from the end keeps a quiet gap in mid-sound from ending it. If window 49 of 480
  // frames is the last loud one, the end is frame 24000.
  for (size_t i = e.size(); i-- > 0;)
    if (e[i] > floor) return std::min<int64_t>(static_cast<int64_t>(mono.size()), static_cast<int64_t>((i + 1) * w));
  return static_cast<int64_t>(mono.size());
}

// Fades the last `fade` frames of `s` to exact silence.
void fade_out(Sample* s, int64_t fade) {
  const int64_t frames = s->frames();
  fade = std::min(fade, frames);
  for (int64_t i = 0; i < fade; ++i) {
    // Half a cosine, reaching 0 at i = fade - 1; for fade = 4 the gains are about 0.85, 0.5, 0.15
    // and 0.
    const double g = 0.5 + 0.5 * std::cos(M_PI * (i + 1) / fade);
    for (int c = 0; c < s->channels; ++c)
      s->data[static_cast<size_t>((frames - fade + i) * s->channels + c)] *= static_cast<float>(g);
  }
}

}  // namespace

Sample ring_out(const std::vector<float>& x, int channels, int rate, double max_seconds,
                double floor_db) {
  std::vector<float> m = mono_mix(x, channels);
  int64_t start = std::max<int64_t>(0, onset_frame(m) - rate / 1000);
  int64_t end = died_at(m, rate, floor_db);
  end = std::min<int64_t>(end, start + static_cast<int64_t>(max_seconds * rate));
  Sample s;
  s.channels = channels;
  // An end before the render's last frame gets a fade of 50 ms; a render kept to its last frame
  // gets a third of a second.
  s.data.assign(x.begin() + start * channels, x.begin() + end * channels);
  // Fade the end to exact silence: long when cut short, short otherwise.
  fade_out(&s, rate / (end < static_cast<int64_t>(m.size()) ? 20 : 3));
  return s;
}

void end_ring_out(Sample* s, int rate, double floor_db) {
  const int64_t end = died_at(mono_mix(s->data, s->channels), rate, floor_db);
  if (end >= s->frames()) return;
  s->data.resize(static_cast<size_t>(end * s->channels));
  fade_out(s, rate / 20);
}

Sample as_is(const std::vector<float>& x, int channels, int rate,
             double fade_seconds) {
  Sample s;
  s.channels = channels;
  s.data = x;
  int64_t frames = s.frames();
  int64_t fade = std::min<int64_t>(frames, static_cast<int64_t>(fade_seconds * rate));
  for (int64_t i = 0; i < fade; ++i) {
    double g = 0.5 + 0.5 * std::cos(M_PI * (i + 1) / fade);
    for (int c = 0; c < channels; ++c)
      s.data[static_cast<size_t>((frames - fade + i) * channels + c)] *= static_cast<float>(g);
  }
  return s;
}

bool make_sustain(const std::vector<float>& mono, int rate, double f0,
                  double pattern, bool flatten, Sample* out) {
  const int64_t n = static_cast<int64_t>(mono.size());
  const int64_t start = std::max<int64_t>(0, onset_frame(mono) - rate / 1000);
  std::vector<float> x(mono.begin() + start, mono.end());
  const int64_t m = static_cast<int64_t>(x.size());
  (void)n;

  // Where the attack has settled: past the envelope's peak.
  const size_t w = static_cast<size_t>(rate / 20), hop = static_cast<size_t>(rate / 100);
  std::vector<double> e = envelope(x, w, hop);
  if (e.empty()) return false;
  size_t top = 0;
  for (size_t i = 0; i < e.size() && i * hop < static_cast<size_t>(rate); ++i)
    if (e[i] > e[top]) top = i;
  // The loop starts no earlier than 450 ms in and 150 ms after the end of the loudest window of
  // the first second. At 48000 with top = 40 that is 19200 + 2400 + 7200 = 28800.
  int64_t ls = std::max<int64_t>(rate * 45 / 100, static_cast<int64_t>(top * hop + w) + rate * 15 / 100);

  int64_t len;
  if (pattern > 0) {
    // Whole patterns, starting on a pattern boundary of the render.
    int64_t count = std::max<int64_t>(1, std::llround(rate / pattern));
    // Rounded after multiplying, so a fractional pattern does not drift: 48 patterns of 1000.25
    // frames give 48012, not 48000.
    len = std::llround(count * pattern);
    // Boundaries count from the untrimmed render, so `start` is added for the search and taken off
    // again. With ls = 21600, start = 100 and pattern = 20000, k is 2 and ls becomes 39900.
    int64_t k = static_cast<int64_t>(std::ceil((ls + start) / pattern));
    ls = std::llround(k * pattern) - start;
  } else if (f0 > 0) {
    double period = rate / f0;
    int64_t count = std::max<int64_t>(1, std::llround(1.0 * f0));
    int64_t guess = std::llround(count * period);
    // The length near whole periods whose end best matches the start.
    int64_t fade = std::min<int64_t>(rate / 50, guess / 4);
    // Lengths up to about one period either way are tried, so a slightly inexact `f0` still finds
    // a match.
    int64_t reach = static_cast<int64_t>(std::ceil(period)) + 1;
    // Below any correlation, so the first length that fits is taken. If none fits, the guess stays
    // and the bounds check further down decides.
    double best = -2;
    len = guess;
    for (int64_t l = guess - reach; l <= guess + reach; ++l) {
      if (ls - fade < 0 || ls + l >= m) continue;
      double c = correlation(&x[static_cast<size_t>(ls - fade)],
                             &x[static_cast<size_t>(ls + l - fade)], static_cast<size_t>(fade));
      if (c > best) { best = c; len = l; }
    }
  } else {
    len = rate;
  }
  int64_t xf = std::min<int64_t>(rate * 12 / 100, len * 3 / 10);  // crossfade
  int64_t tail = rate * 3 / 10;
  int64_t le = ls + len;
  // The crossfade reads from ls - xf and the loop ends at le, so both must lie inside the render.
  // `out` is untouched on failure.
  if (ls - xf < 0 || le > m || len < 64) return false;

  // Level the slow envelope from a little before the crossfade source on.
  if (flatten) {
    const size_t w2 = static_cast<size_t>(rate / 10);
    std::vector<double> slow = envelope(x, w2, hop);
    int64_t t0 = std::max<int64_t>(0, ls - xf - rate / 10);
    double ref = envelope_at(slow, w2, hop, static_cast<double>(t0));
    if (ref > 0) {
      // The gains come from an envelope taken beforehand, so changing x in place does not feed
      // back into them. This has to precede the crossfade, which reads x near both ends of the
      // loop.
      for (int64_t i = t0; i < le; ++i) {
        double v = envelope_at(slow, w2, hop, static_cast<double>(i));
        double g = v > 0 ? std::clamp(ref / v, 0.5, 2.0) : 1.0;
        x[static_cast<size_t>(i)] *= static_cast<float>(g);
      }
    }
  }

  // Crossfade the loop's end into the stretch before its start.
  std::vector<float> y(x.begin(), x.begin() + le);
  for (int64_t i = le - xf; i < le; ++i) {
    // At the last frame u is 1, so y[le - 1] equals x[ls - 1], the frame that leads naturally into
    // x[ls], where the loop jumps.
    double u = static_cast<double>(i - (le - xf) + 1) / xf;
    double wgt = 0.5 - 0.5 * std::cos(M_PI * u);
    y[static_cast<size_t>(i)] = static_cast<float>((1 - wgt) * x[static_cast<size_t>(i)] +
                                                   wgt * x[static_cast<size_t>(i - len)]);
  }
  // Release tail: the loop carried on from its start, fading out.
  for (int64_t j = 0; j < tail; ++j) {
    double g = 0.5 + 0.5 * std::cos(M_PI * (j + 1) / tail);
    y.push_back(static_cast<float>(y[static_cast<size_t>(ls + j % len)] * g));
  }
  out->channels = 1;
  out->data = std::move(y);
  out->loop_start = ls;
  out->loop_end = le;
  return true;
}

Sample whole_loop(const std::vector<float>& x, int channels, int64_t pass) {
  Sample s;
  s.channels = channels;
  // `pass` is in frames: 1000 stereo frames skip 2000 values. A render no longer than one pass
  // gives an empty sample.
  size_t from = static_cast<size_t>(pass * channels);
  if (from < x.size()) s.data.assign(x.begin() + static_cast<long>(from), x.end());
  s.loop_start = 0;
  s.loop_end = 0;
  return s;
}

void scale(Sample* s, double gain) {
  for (float& v : s->data) v = static_cast<float>(v * gain);
}

float peak(const Sample& s) {
  float p = 0;
  for (float v : s.data) p = std::max(p, std::fabs(v));
  return p;
}

}  // namespace mk
