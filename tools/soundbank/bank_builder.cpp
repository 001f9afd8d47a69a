/*
 * Renders a list of jobs into a cache directory of WAV files, and skips the work when the stamp
 * there still matches the jobs and the soundfont. A job is synthesized, shaped into a sample,
 * measured and rendered again with a corrected detune; the samples of its group are then levelled
 * together and written. Worker threads take whole groups from a shared counter, each with its own
 * renderer, and meet again in the finished count and the cancel and failure flags. The old stamp
 * is removed before rendering and a new one written after success, so a broken-off run is not
 * taken for a finished bank.
 */
#include "tools/soundbank/bank_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/audio/sample_file.h"
#include "tools/soundbank/instrument_bank.h"
#include "tools/soundbank/pitch_estimate.h"
#include "tools/soundbank/plucked_string.h"
#include "tools/soundbank/sound_shaping.h"

namespace fs = std::filesystem;

namespace mk {

namespace {

// Bump when the rendering or shaping code changes what it makes.
constexpr const char* kRendererVersion = "soundbank 2";


bool synthesize(FluidRenderer& renderer, const RenderJob& job, double seconds,
                double detune, std::vector<float>* stereo) {
  if (job.synth == Synth::kPluckedString)
    return render_plucked(job, renderer.rate(), seconds, detune, stereo);
  return renderer.render(job, seconds, detune, stereo);
}

// FNV-1a, carried on from the hash passed in, so successive calls chain into one value.
void hash_text(uint64_t& h, const std::string& s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // An end mark after the text: without it "ab" then "c" would hash the same as "a" then "bc".
  h ^= 0xff;
  h *= 1099511628211ull;
}


// Turns the raw stereo render into the finished sample. False means the sound is unusable, either
// too short to loop or empty after shaping; `error` may be null.
bool shape(const RenderJob& job, const std::vector<float>& stereo, int rate,
           Sample* out, std::string* error) {
  std::vector<float> audio = job.channels == 1 ? mono_mix(stereo, 2) : stereo;
  int ch = job.channels == 1 ? 1 : 2;
  switch (job.shape) {
    case Shape::kRingOut:
      *out = ring_out(audio, ch, rate, job.length);
      break;
    case Shape::kAsIs:
      *out = as_is(audio, ch, rate, 0.4);
      break;
    case Shape::kLoop:
      *out = whole_loop(audio, ch, static_cast<int64_t>(std::llround(job.length * rate)));
      break;
    case Shape::kSustain: {
      // A sustain is made from one channel, so a stereo job is mixed down here too.
      std::vector<float> mono = ch == 1 ? audio : mono_mix(audio, ch);
      // A negative tune_note marks a sound without a pitch, passed on as f0 = 0.
      double f0 = job.tune_note >= 0 ? midi_hz(job.tune_note) : 0;
      if (!make_sustain(mono, rate, f0, job.pattern * rate, job.flatten, out)) {
        if (error) *error = job.name + ": too short for a loop";
        return false;
      }
      break;
    }
  }
  if (out->frames() == 0) {
    if (error) *error = job.name + ": silent";
    return false;
  }
  return true;
}

}  // namespace

// Measures a looped sample over its loop, the part that goes on sounding. A one-shot is measured
// from frame 6000 for up to 24000 frames (1/8 s and 1/2 s at 48 kHz), past the attack; the two min
// calls leave an empty window when the sample is shorter. NAN means no pitch was found.
double tuning_error_cents(const Sample& s, int note) {
  std::vector<float> mono = mono_mix(s.data, s.channels);
  size_t from, n;
  if (s.loop_end > 0) {
    from = static_cast<size_t>(s.loop_begin());
    n = static_cast<size_t>(s.loop_finish() - s.loop_begin());
  } else {
    from = std::min<size_t>(mono.size(), 48000 / 8);
    n = std::min<size_t>(mono.size() - from, 48000 / 2);
  }
  double want = midi_hz(note);
  double hz = measure_partial(mono.data() + from, n, 48000, want);
  return hz > 0 ? cents(hz, want) : NAN;
}

bool render_job(FluidRenderer& renderer, const RenderJob& job, Sample* out,
                std::string* error, double* measured_cents) {
  const int rate = renderer.rate();
  // A loop is rendered at twice its length: shape() cuts job.length from it, so a 2 s loop gets 4
  // s of audio to work with.
  const double seconds = job.shape == Shape::kLoop ? 2 * job.length : job.length;
  std::vector<float> stereo;
  double detune = 0, left = NAN;
  // Render, measure the finished sound, correct: it must sit on its note.
  for (int pass = 0; pass < 6; ++pass) {
    if (!synthesize(renderer, job, seconds, detune, &stereo)) {
      if (error) *error = job.name + ": render failed";
      return false;
    }
    if (!shape(job, stereo, rate, out, error)) return false;
    // An unpitched sound needs one pass, and its measured_cents stays NAN.
    if (job.tune_note < 0) break;
    left = tuning_error_cents(*out, job.tune_note);
    if (std::isnan(left) || std::fabs(left) < 0.25) break;
    // Corrections add up over the passes: 3 cents sharp sets detune to -3, and if 0.5 is still
    // left the next pass renders at -3.5. After the sixth pass the last render is kept, and
    // measured_cents tells how far off it is.
    detune -= left;
  }
  if (measured_cents) *measured_cents = left;
  return true;
}

double sound_loudness_db(const Sample& s) {
  std::vector<float> mono = mono_mix(s.data, s.channels);
  size_t n = std::min<size_t>(mono.size(), 48000);
  return k_weighted_db(mono.data(), n);
}

// Gives a group one common gain, so its members keep their differences in level. The level is the
// mean of powers, not of decibels: -20 and -10 dB average 0.055, or -12.6 dB, and a target of -18
// dB then gives a gain of about 0.54. The target is read from the group's first job.
void match_levels(const std::vector<RenderJob>& jobs, std::vector<Sample>& samples) {
  std::map<std::string, std::vector<size_t>> groups;
  for (size_t i = 0; i < jobs.size() && i < samples.size(); ++i)
    groups[jobs[i].group].push_back(i);
  for (const auto& [group, members] : groups) {
    double power = 0;
    for (size_t i : members) power += std::pow(10.0, sound_loudness_db(samples[i]) / 10);
    power /= members.size();
    // A group with no power at all would put log10(0) into the gain.
    if (power <= 0) continue;
    double level = 10 * std::log10(power);
    double gain = std::pow(10.0, (jobs[members[0]].loudness_db - level) / 20);
    for (size_t i : members) {
      float p = peak(samples[i]);
      // The cap works on a single sample: with a peak of 0.5 and a gain of 3 it is scaled by 1.94
      // instead, to peak at 0.97.
      double g = (p * gain > 0.97) ? 0.97 / p : gain;
      scale(&samples[i], g);
    }
  }
}

// The stamp stands for what the bank was made from, so a job field that affects the sound must be
// added here or old files will be kept. The soundfont counts by path and size; its contents are
// not read.
std::string bank_stamp(const std::vector<RenderJob>& jobs, const std::string& soundfont) {
  uint64_t h = 1469598103934665603ull;
  hash_text(h, kRendererVersion);
  std::error_code ec;
  auto size = fs::file_size(soundfont, ec);
  hash_text(h, soundfont + ":" + std::to_string(ec ? 0 : size));
  for (const auto& j : jobs) {
    std::ostringstream o;
    // 17 digits tell any two different doubles apart, so the smallest change in a job changes the
    // stamp.
    o.precision(17);
    o << j.name << '|' << j.group << '|' << int(j.synth) << '|' << int(j.shape) << '|'
      << j.channels << '|' << j.reverb << '|' << j.length << '|' << j.tune_note << '|'
      << j.flatten << '|' << j.pattern << '|' << j.loudness_db << '|';
    for (int p : j.programs) o << p << ',';
    for (const auto& n : j.notes)
      o << n.time << ':' << n.length << ':' << n.channel << ':' << n.key << ':' << n.velocity << ';';
    for (const auto& c : j.controls)
      o << c.time << ':' << c.channel << ':' << c.controller << ':' << c.value << ';';
    hash_text(h, o.str());
  }
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return std::string(text) + " " + std::to_string(jobs.size());
}

// ---------------------------------------------------------------------------

BankBuilder::BankBuilder(BankSettings settings, std::vector<RenderJob> jobs)
    : settings_(std::move(settings)), jobs_(std::move(jobs)) {
  if (jobs_.empty()) jobs_ = bank_jobs();
}

// The thread works on this object, so it must end before the members go.
BankBuilder::~BankBuilder() {
  cancel();
  if (thread_.joinable()) thread_.join();
}

// Needs both the matching stamp and a file for each job; a deleted WAV brings a full render. What
// is inside the WAVs is not checked.
bool BankBuilder::up_to_date() const {
  std::ifstream in(fs::path(settings_.cache_dir) / settings_.stamp_name);
  std::string line;
  if (!std::getline(in, line) || line != bank_stamp(jobs_, settings_.soundfont)) return false;
  std::error_code ec;
  for (const auto& j : jobs_)
    if (!fs::is_regular_file(fs::path(settings_.cache_dir) / (j.name + ".wav"), ec))
      return false;
  return true;
}

// A finished thread stays joinable until wait(), so a second start() before that does nothing.
void BankBuilder::start() {
  if (thread_.joinable()) return;
  done_ = false;
  thread_ = std::thread([this] { render_all(); });
}

// Joins a render already started in the background rather than running a second one over the same
// files.
bool BankBuilder::run() {
  if (thread_.joinable()) {
    wait();
    return !failed();
  }
  return render_all();
}

// Workers look at the flag between jobs, so a job under way is finished first. render_all does not
// clear it.
void BankBuilder::cancel() { cancel_ = true; }

double BankBuilder::progress() const {
  if (done_ && !failed_) return 1.0;
  return jobs_.empty() ? 1.0 : static_cast<double>(finished_) / jobs_.size();
}

bool BankBuilder::done() const { return done_; }
bool BankBuilder::failed() const { return failed_; }

std::string BankBuilder::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void BankBuilder::wait() {
  if (thread_.joinable()) thread_.join();
}

// The first message is kept, since later ones may come from other workers. Setting failed_ makes
// the others stop at their next check.
void BankBuilder::fail(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (error_.empty()) error_ = message;
  failed_ = true;
}

bool BankBuilder::render_all() {
  finished_ = 0;
  failed_ = false;
  if (up_to_date()) {
    finished_ = static_cast<int>(jobs_.size());
    done_ = true;
    return true;
  }
  std::error_code ec;
  fs::path dir(settings_.cache_dir);
  fs::create_directories(dir, ec);
  fs::remove(dir / settings_.stamp_name, ec);

  // Jobs go out group by group: a group is levelled as a whole.
  std::vector<std::vector<size_t>> groups;
  {
    // Maps a group's name to its place in `groups`, in order of first appearance: jobs A, B, A
    // become {0, 2} and {1}.
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < jobs_.size(); ++i) {
      auto [it, fresh] = index.emplace(jobs_[i].group, groups.size());
      if (fresh) groups.emplace_back();
      groups[it->second].push_back(i);
    }
  }
  // Zero or less picks one thread fewer than the cores, from 1 to 4; an unknown core count of 0
  // also gives 1.
  int threads = settings_.threads;
  if (threads <= 0)
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 4);
  threads = std::min<int>(threads, static_cast<int>(groups.size()));

  std::atomic<size_t> next{0};
  auto worker = [&] {
    FluidRenderer renderer(settings_.rate);
    std::string error;
    if (!renderer.load(settings_.soundfont, &error)) {
      fail(error);
      return;
    }
    // The flags are tested before next++, so a stopping worker takes no further group, and no
    // index goes to two workers.
    for (size_t g; !cancel_ && !failed_ && (g = next++) < groups.size();) {
      std::vector<RenderJob> jobs;
      std::vector<Sample> samples;
      for (size_t i : groups[g]) {
        if (cancel_ || failed_) return;
        Sample s;
        if (!render_job(renderer, jobs_[i], &s, &error)) {
          fail(error);
          return;
        }
        jobs.push_back(jobs_[i]);
        samples.push_back(std::move(s));
      }
      // Levelling needs the whole group in memory, so nothing of it is written before this point.
      match_levels(jobs, samples);
      for (size_t k = 0; k < jobs.size(); ++k) {
        if (!save_sample_file((dir / (jobs[k].name + ".wav")).string(), samples[k],
                              settings_.rate, &error)) {
          fail(error);
          return;
        }
        ++finished_;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  // The calling thread works too, which is why the pool starts at 1.
  worker();
  for (auto& t : pool) t.join();

  // A cancelled run counts as failed, which keeps the stamp from being written.
  if (cancel_ && !failed_) fail("cancelled");
  if (!failed_) {
    // Written under another name and renamed, so a half-written stamp never stands under the real
    // one.
    const std::string part = settings_.stamp_name + ".part";
    std::ofstream out(dir / part);
    out << bank_stamp(jobs_, settings_.soundfont) << "\n";
    out.close();
    fs::rename(dir / part, dir / settings_.stamp_name, ec);
    if (!out || ec) fail("cannot write the stamp in " + dir.string());
  }
  // Set last, so whoever sees done() can already read the outcome.
  done_ = true;
  return !failed_;
}

}  // namespace mk
