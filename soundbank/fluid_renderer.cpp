#include "soundbank/fluid_renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace mk {

namespace {

struct Event {
  double time;
  int order;  // note-offs before controls before note-ons at one time
  int type;   // 0 off, 1 control, 2 on
  int channel, a, b;
};

}  // namespace

FluidRenderer::FluidRenderer(int rate) : rate_(rate) {}

FluidRenderer::~FluidRenderer() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool FluidRenderer::load(const std::string& soundfont, std::string* error) {
  // FluidSynth's shared sample cache reports harmless errors when several
  // renderers unload the same soundfont at once; a failed load is seen by
  // its return value, so only panics are printed.
  fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  settings_ = new_fluid_settings();
  if (!settings_) {
    if (error) *error = "fluidsynth: no settings";
    return false;
  }
  fluid_settings_setnum(settings_, "synth.sample-rate", rate_);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  fluid_settings_setint(settings_, "synth.reverb.active", 1);
  fluid_settings_setint(settings_, "synth.polyphony", 256);
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  fluid_settings_setnum(settings_, "synth.gain", 0.5);
  synth_ = new_fluid_synth(settings_);
  if (!synth_) {
    if (error) *error = "fluidsynth: cannot create a synthesizer";
    return false;
  }
  // The best interpolation the synthesizer has.
  fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_7THORDER);
  sfont_ = fluid_synth_sfload(synth_, soundfont.c_str(), 1);
  if (sfont_ < 0) {
    if (error) *error = "cannot load the soundfont " + soundfont;
    return false;
  }
  return true;
}

bool FluidRenderer::render(const RenderJob& job, double seconds,
                           double detune_cents, std::vector<float>* stereo,
                           std::string* error) {
  if (!synth_ || sfont_ < 0 || !stereo || seconds <= 0) return false;
  int sfont = sfont_;
  if (!job.soundfont.empty()) {
    auto it = extra_.find(job.soundfont);
    if (it == extra_.end()) {
      int id = fluid_synth_sfload(synth_, job.soundfont.c_str(), 0);
      it = extra_.emplace(job.soundfont, id).first;
    }
    if (it->second < 0) {
      if (error) *error = "cannot load the soundfont " + job.soundfont;
      return false;
    }
    sfont = it->second;
  }
  fluid_synth_system_reset(synth_);
  fluid_synth_reverb_on(synth_, -1, 1);
  // Flush what the last job left in the reverb.
  std::vector<float> l(4096), r(4096);
  for (int i = 0; i < 24; ++i)
    fluid_synth_write_float(synth_, 4096, l.data(), 0, 1, r.data(), 0, 1);
  fluid_synth_reverb_on(synth_, -1, job.reverb ? 1 : 0);

  for (int ch = 0; ch < 16; ++ch) {
    int program = ch < static_cast<int>(job.programs.size()) ? job.programs[ch] : -1;
    if (ch == 9) {
      fluid_synth_program_select(synth_, 9, sfont, 128, std::max(0, program));
    } else if (program >= 0) {
      fluid_synth_program_select(synth_, ch, sfont, job.bank, program);
    }
    fluid_synth_set_gen(synth_, ch, GEN_FINETUNE, static_cast<float>(detune_cents));
  }

  std::vector<Event> events;
  // A ring-out's notes are never released: they ring as long as they last.
  const bool ring_out = job.shape == Shape::kRingOut;
  for (const auto& n : job.notes) {
    int ch = std::clamp(n.channel, 0, 15), key = std::clamp(n.key, 0, 127);
    events.push_back({n.time, 2, 2, ch, key, std::clamp(n.velocity, 1, 127)});
    if (!ring_out) events.push_back({n.time + n.length, 0, 0, ch, key, 0});
  }
  for (const auto& c : job.controls)
    events.push_back({c.time, 1, 1, std::clamp(c.channel, 0, 15), c.controller, c.value});
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.time != b.time ? a.time < b.time : a.order < b.order;
  });

  const int64_t total = static_cast<int64_t>(std::llround(seconds * rate_));
  stereo->assign(static_cast<size_t>(2 * total), 0.0f);
  int64_t at = 0;
  auto write_to = [&](int64_t until) {
    until = std::min(until, total);
    while (at < until) {
      int n = static_cast<int>(std::min<int64_t>(until - at, 4096));
      float* p = stereo->data() + 2 * at;
      fluid_synth_write_float(synth_, n, p, 0, 2, p, 1, 2);
      at += n;
    }
  };
  for (const auto& e : events) {
    write_to(static_cast<int64_t>(std::llround(e.time * rate_)));
    if (e.type == 2) {
      fluid_synth_noteon(synth_, e.channel, e.a, e.b);
    } else if (e.type == 0) {
      fluid_synth_noteoff(synth_, e.channel, e.a);
    } else if (e.a < 0) {
      fluid_synth_pitch_bend(synth_, e.channel, std::clamp(e.b, 0, 16383));
    } else {
      fluid_synth_cc(synth_, e.channel, e.a, std::clamp(e.b, 0, 127));
    }
  }
  if (!ring_out) {
    write_to(total);
  } else {
    // On until the sound has died away: 100 ms blocks, against the
    // loudest block so far.
    const int64_t block = rate_ / 10;
    double loudest = 0;
    while (at < total) {
      const int64_t from = at;
      write_to(at + block);
      double power = 0;
      for (int64_t i = 2 * from; i < 2 * at; ++i) power += double((*stereo)[i]) * (*stereo)[i];
      loudest = std::max(loudest, power);
      if (power < loudest * 1e-7) break;
    }
    stereo->resize(static_cast<size_t>(2 * at));
  }
  fluid_synth_all_sounds_off(synth_, -1);
  return true;
}

}  // namespace mk
