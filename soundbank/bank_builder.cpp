#include "soundbank/bank_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "audio/sample_file.h"
#include "soundbank/bank_manifest.h"
#include "soundbank/bowed_string.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/level_matching.h"
#include "soundbank/pitch_estimate.h"
#include "soundbank/plucked_string.h"
#include "soundbank/sound_shaping.h"
#include "soundbank/wav_unity_note.h"

namespace fs = std::filesystem;

namespace mk {

namespace {

// Bump when the rendering or shaping code changes what it makes (a new
// FluidSynth changes the stamp by itself).
constexpr const char* kRendererVersion = "soundbank 5";

// Seconds of a one-shot rendered to tune it: its measured stretch and the
// closing fade of a render cut short stay apart.
constexpr double kProbeSeconds = 1.2;


bool synthesize(FluidRenderer& renderer, const RenderJob& job, double seconds,
                double detune, std::vector<float>* stereo, std::string* error) {
  if (job.synth == Synth::kPluckedString)
    return render_plucked(job, renderer.rate(), seconds, detune, stereo);
  if (job.synth == Synth::kBowedString)
    return render_bowed(job, renderer.rate(), seconds, detune, stereo);
  return renderer.render(job, seconds, detune, stereo, error);
}

void hash_text(uint64_t& h, const std::string& s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= 0xff;
  h *= 1099511628211ull;
}


bool shape(const RenderJob& job, const std::vector<float>& stereo, int rate,
           Sample* out, std::string* error) {
  std::vector<float> audio = job.channels == 1 ? mono_mix(stereo, 2) : stereo;
  int ch = job.channels == 1 ? 1 : 2;
  // No DC or rumble in a note or a jingle. The rhythm loops stay exactly
  // the synthesizer's pattern played on and on.
  if (job.shape != Shape::kLoop) high_pass(&audio, ch, rate);
  equalise(&audio, ch, rate, job.voicing);
  switch (job.shape) {
    case Shape::kRingOut:
      // Ten decibels more than a one-shot keeps, for the decay matching to
      // draw on; the group ends each at kRingOutFloorDb.
      *out = ring_out(audio, ch, rate, job.length, kRingOutFloorDb - 10);
      break;
    case Shape::kAsIs:
      *out = as_is(audio, ch, rate, 0.4);
      break;
    case Shape::kLoop:
      *out = whole_loop(audio, ch, static_cast<int64_t>(std::llround(job.length * rate)));
      break;
    case Shape::kSustain: {
      std::vector<float> mono = ch == 1 ? audio : mono_mix(audio, ch);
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

bool render_job(FluidRenderer& renderer, const RenderJob& job, Sample* out,
                std::string* error, PitchError* left) {
  const int rate = renderer.rate();
  const double seconds = job.shape == Shape::kLoop ? 2 * job.length : job.length;
  // A one-shot's pitch is measured early on (steady_stretch): it is tuned
  // on a short render, then rendered whole once.
  const bool probe = job.shape == Shape::kRingOut && job.tune_note >= 0 && seconds > kProbeSeconds;
  std::vector<float> stereo;
  double detune = 0;
  PitchError e;
  auto render = [&](double length) {
    if (!synthesize(renderer, job, length, detune, &stereo, error)) {
      if (error && error->empty()) *error = job.name + ": render failed";
      return false;
    }
    return shape(job, stereo, rate, out, error);
  };
  // Render, measure the finished sound, correct: it must sound its note.
  for (int pass = 0; pass < 4; ++pass) {
    if (!render(probe ? kProbeSeconds : seconds)) return false;
    if (job.tune_note < 0) break;
    e = pitch_error(*out, rate, job.tune_note);
    if (std::isnan(e.heard()) || std::fabs(e.heard()) < 0.5) break;
    detune -= e.heard();
  }
  if (probe && !render(seconds)) return false;
  if (left) *left = e;
  return true;
}

std::string bank_stamp(const std::vector<RenderJob>& jobs, const std::string& soundfont) {
  uint64_t h = 1469598103934665603ull;
  hash_text(h, kRendererVersion);
  hash_text(h, synthesizer_version());
  auto file_text = [](const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return path + ":" + std::to_string(ec ? 0 : size);
  };
  hash_text(h, file_text(soundfont));
  for (const auto& j : jobs) {
    std::ostringstream o;
    o.precision(17);
    o << j.name << '|' << j.group << '|' << int(j.synth) << '|' << int(j.shape) << '|'
      << j.channels << '|' << j.reverb << '|' << j.length << '|' << j.tune_note << '|'
      << j.flatten << '|' << j.pattern << '|' << j.loudness_db << '|';
    for (int p : j.programs) o << p << ',';
    for (const auto& n : j.notes)
      o << n.time << ':' << n.length << ':' << n.channel << ':' << n.key << ':' << n.velocity << ';';
    for (const auto& c : j.controls)
      o << c.time << ':' << c.channel << ':' << c.controller << ':' << c.value << ';';
    o << j.bank << '|' << (j.soundfont.empty() ? "" : file_text(j.soundfont)) << '|';
    for (const auto& b : j.voicing) o << b.hz << ':' << b.gain_db << ':' << b.q << ';';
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
  // A job whose soundfont is not installed renders from the default one.
  std::error_code ec;
  for (auto& j : jobs_)
    if (!j.soundfont.empty() && !fs::is_regular_file(j.soundfont, ec)) j.soundfont.clear();
}

BankBuilder::~BankBuilder() {
  cancel();
  if (thread_.joinable()) thread_.join();
}

bool BankBuilder::up_to_date() const {
  // Cheap enough for every start: the stamp, and every file there at its
  // recorded size. The checksums are read when the builder runs.
  BankManifest m;
  if (!read_manifest(manifest_path(), &m) || m.stamp != bank_stamp(jobs_, settings_.soundfont))
    return false;
  std::error_code ec;
  for (const auto& j : jobs_) {
    auto r = m.files.find(j.name);
    if (r == m.files.end()) return false;
    const auto size = fs::file_size(fs::path(settings_.cache_dir) / (j.name + ".wav"), ec);
    if (ec || size != r->second.size) return false;
  }
  return true;
}

std::string BankBuilder::manifest_path() const {
  return (fs::path(settings_.cache_dir) / settings_.stamp_name).string();
}

void BankBuilder::start() {
  if (thread_.joinable()) return;
  done_ = false;
  thread_ = std::thread([this] { render_all(); });
}

bool BankBuilder::run() {
  if (thread_.joinable()) {
    wait();
    return !failed();
  }
  return render_all();
}

void BankBuilder::cancel() { cancel_ = true; }

double BankBuilder::progress() const {
  if (done_ && !failed_) return 1.0;
  return jobs_.empty() ? 1.0 : static_cast<double>(finished_) / jobs_.size();
}

bool BankBuilder::done() const { return done_; }
bool BankBuilder::failed() const { return failed_; }

std::vector<std::string> BankBuilder::rendered_again() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rendered_again_;
}

std::string BankBuilder::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void BankBuilder::wait() {
  if (thread_.joinable()) thread_.join();
}

void BankBuilder::fail(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (error_.empty()) error_ = message;
  failed_ = true;
}

bool BankBuilder::render_all() {
  finished_ = 0;
  failed_ = false;
  kept_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rendered_again_.clear();
  }
  std::error_code ec;
  const fs::path dir(settings_.cache_dir);
  fs::create_directories(dir, ec);
  auto path_of = [&](const RenderJob& j) { return (dir / (j.name + ".wav")).string(); };

  // What the cache recorded for this table; a manifest of another stamp
  // records nothing that still holds.
  const std::string stamp = bank_stamp(jobs_, settings_.soundfont);
  BankManifest recorded;
  if (!read_manifest(manifest_path(), &recorded) || recorded.stamp != stamp) recorded.files.clear();
  BankManifest manifest;
  manifest.stamp = stamp;

  // The groups in table order: a group is levelled as a whole, so it is
  // kept or rendered as a whole.
  std::vector<std::vector<size_t>> groups;
  std::vector<size_t> group_of(jobs_.size());
  {
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < jobs_.size(); ++i) {
      auto [it, fresh] = index.emplace(jobs_[i].group, groups.size());
      if (fresh) groups.emplace_back();
      groups[it->second].push_back(i);
      group_of[i] = it->second;
    }
  }
  // A group whose every file is as recorded is kept.
  std::vector<size_t> queue;  // jobs to render, in table order
  std::mutex records_mutex;
  for (const auto& members : groups) {
    if (cancel_) break;
    bool intact = !settings_.force;
    for (size_t i = 0; intact && i < members.size(); ++i) {
      auto r = recorded.files.find(jobs_[members[i]].name);
      FileRecord now;
      intact = r != recorded.files.end() && record_file(path_of(jobs_[members[i]]), &now) &&
               now == r->second;
    }
    if (intact) {
      for (size_t i : members) manifest.files[jobs_[i].name] = recorded.files[jobs_[i].name];
      kept_ += static_cast<int>(members.size());
      finished_ += static_cast<int>(members.size());
    } else {
      queue.insert(queue.end(), members.begin(), members.end());
    }
  }

  std::vector<Sample> samples(jobs_.size());
  std::unique_ptr<std::atomic<size_t>[]> left(new std::atomic<size_t>[groups.size()]);
  for (size_t g = 0; g < groups.size(); ++g) left[g] = groups[g].size();
  int threads = settings_.threads;
  if (threads <= 0)
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 8);
  threads = std::max(1, std::min<int>(threads, static_cast<int>(queue.size())));

  // Levels a rendered group, writes its files and records them. A file
  // that differs from what the cache recorded for this stamp is a render
  // gone wrong (or a record from another machine): the group is rendered
  // once more, and what that render gives is kept.
  auto write_group = [&](size_t g, FluidRenderer& renderer, std::string* error) {
    for (int attempt = 0;; ++attempt) {
      std::vector<RenderJob> jobs;
      std::vector<Sample> group;
      for (size_t i : groups[g]) {
        jobs.push_back(jobs_[i]);
        group.push_back(std::move(samples[i]));
      }
      match_decays(jobs, group, settings_.rate);
      match_levels(jobs, group, settings_.rate);
      std::vector<FileRecord> made(jobs.size());
      bool differs = false;
      for (size_t k = 0; k < jobs.size(); ++k) {
        const std::string path = path_of(jobs[k]);
        if (!save_sample_file(path, group[k], settings_.rate, error) ||
            (jobs[k].tune_note >= 0 && !set_wav_unity_note(path, jobs[k].tune_note, error)))
          return false;
        if (!record_file(path, &made[k])) {
          if (error) *error = "cannot read back " + path;
          return false;
        }
        auto r = recorded.files.find(jobs[k].name);
        differs = differs || (r != recorded.files.end() && !(r->second == made[k]));
      }
      if (differs && attempt == 0) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          rendered_again_.push_back(jobs_[groups[g][0]].group);
        }
        for (size_t i : groups[g])
          if (cancel_ || !render_job(renderer, jobs_[i], &samples[i], error)) return false;
        continue;
      }
      std::lock_guard<std::mutex> lock(records_mutex);
      for (size_t k = 0; k < jobs.size(); ++k) manifest.files[jobs[k].name] = made[k];
      return true;
    }
  };
  std::atomic<size_t> next{0};
  auto worker = [&] {
    FluidRenderer renderer(settings_.rate);
    std::string error;
    if (!renderer.load(settings_.soundfont, &error)) {
      fail(error);
      return;
    }
    for (size_t q; !cancel_ && !failed_ && (q = next++) < queue.size();) {
      const size_t i = queue[q];
      if (!render_job(renderer, jobs_[i], &samples[i], &error)) {
        fail(error.empty() ? jobs_[i].name + ": render failed" : error);
        return;
      }
      if (--left[group_of[i]] == 0 && !write_group(group_of[i], renderer, &error)) {
        fail(error.empty() ? "cancelled" : error);
        return;
      }
      ++finished_;
    }
  };
  if (!queue.empty()) {
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
  }

  if (cancel_ && !failed_) fail("cancelled");
  // The record is written only for a whole render: a cancelled or failed
  // one leaves the old record, which the files already written still
  // match when the stamp is the same.
  std::string error;
  if (!failed_ && !queue.empty() && !write_manifest(manifest_path(), manifest, &error))
    fail("cannot write the stamp in " + dir.string() + ": " + error);
  done_ = true;
  return !failed_;
}

}  // namespace mk
