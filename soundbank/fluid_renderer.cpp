#include "soundbank/fluid_renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace mk {

namespace {

struct Event {
  double time;
  int order;  // note-offs before controls before note-ons at one time
  int type;   // 0 off, 1 control, 2 on
  int channel, a, b;
};

// FluidSynth loads and frees a preset's samples as channels select it and
// let it go, through a sample cache that every synthesizer of the process
// shares; its bookkeeping is not safe against two threads at once (a sample
// freed under another synthesizer still playing it). Every selecting,
// letting go and loading of soundfonts happens under this lock; playing
// needs none.
std::mutex& sample_cache_mutex() {
  static std::mutex m;
  return m;
}

// A synthesizer that plays one render and lends the library's soundfonts;
// it gives them back before it goes.
class LentSynth {
 public:
  LentSynth(fluid_settings_t* settings, const std::vector<fluid_sfont_t*>& fonts)
      : synth_(new_fluid_synth(settings)) {
    if (!synth_) return;
    // The best interpolation the synthesizer has.
    fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_7THORDER);
    for (fluid_sfont_t* f : fonts)
      if (fluid_synth_add_sfont(synth_, f) >= 0) fonts_.push_back(f);
  }
  ~LentSynth() {
    if (!synth_) return;
    std::lock_guard<std::mutex> lock(sample_cache_mutex());
    for (fluid_sfont_t* f : fonts_) fluid_synth_remove_sfont(synth_, f);
    delete_fluid_synth(synth_);
  }
  LentSynth(const LentSynth&) = delete;
  LentSynth& operator=(const LentSynth&) = delete;
  fluid_synth_t* get() const { return synth_; }

 private:
  fluid_synth_t* synth_;
  std::vector<fluid_sfont_t*> fonts_;
};

}  // namespace

FluidRenderer::FluidRenderer(int rate) : rate_(rate) {}

FluidRenderer::~FluidRenderer() {
  std::lock_guard<std::mutex> lock(sample_cache_mutex());
  if (library_) delete_fluid_synth(library_);
  if (settings_) delete_fluid_settings(settings_);
  if (library_settings_) delete_fluid_settings(library_settings_);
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
  // The library never plays; its channels hold the presets in use.
  library_settings_ = new_fluid_settings();
  if (!library_settings_) {
    if (error) *error = "fluidsynth: no settings";
    return false;
  }
  fluid_settings_setnum(library_settings_, "synth.sample-rate", rate_);
  fluid_settings_setint(library_settings_, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(library_settings_, "synth.midi-channels", 64);
  library_ = new_fluid_synth(library_settings_);
  if (!library_) {
    if (error) *error = "fluidsynth: cannot create a synthesizer";
    return false;
  }
  default_ = font_of(soundfont);
  if (!default_) {
    if (error) *error = "cannot load the soundfont " + soundfont;
    return false;
  }
  return true;
}

fluid_sfont_t* FluidRenderer::font_of(const std::string& file) {
  auto it = fonts_.find(file);
  if (it == fonts_.end()) {
    // A loaded soundfont goes on top of the library's stack.
    std::lock_guard<std::mutex> lock(sample_cache_mutex());
    const int id = fluid_synth_sfload(library_, file.c_str(), 0);
    it = fonts_.emplace(file, id < 0 ? nullptr : fluid_synth_get_sfont(library_, 0)).first;
    // A synthesizer given a soundfont sets its channels to its first preset.
    if (it->second) keep_loaded(it->second, 0, 0);
  }
  return it->second;
}

void FluidRenderer::keep_loaded(fluid_sfont_t* font, int bank, int program) {
  // The library holds every preset used so far on a channel of its own, so
  // its samples stay loaded while each render's synthesizer takes it up and
  // lets it go; without that, each render would read them from the disk.
  const auto key = std::make_tuple(font, bank, program);
  if (held_.count(key)) return;
  const int channel = static_cast<int>(held_.size());
  if (channel >= fluid_synth_count_midi_channels(library_)) return;
  fluid_synth_program_select(library_, channel, fluid_sfont_get_id(font), bank, program);
  held_.insert(key);
}

bool FluidRenderer::render(const RenderJob& job, double seconds,
                           double detune_cents, std::vector<float>* stereo,
                           std::string* error) {
  if (!library_ || !default_ || !stereo || seconds <= 0) return false;
  fluid_sfont_t* font = job.soundfont.empty() ? default_ : font_of(job.soundfont);
  if (!font) {
    if (error) *error = "cannot load the soundfont " + job.soundfont;
    return false;
  }
  std::optional<LentSynth> lent;
  {
    std::lock_guard<std::mutex> lock(sample_cache_mutex());
    lent.emplace(settings_, std::vector<fluid_sfont_t*>{font});
    fluid_synth_t* synth = lent->get();
    if (!synth) {
      if (error) *error = "fluidsynth: cannot create a synthesizer";
      return false;
    }
    const int sfont = fluid_sfont_get_id(font);
    for (int ch = 0; ch < 16; ++ch) {
      int program = ch < static_cast<int>(job.programs.size()) ? job.programs[ch] : -1;
      if (ch == 9) {
        keep_loaded(font, 128, std::max(0, program));
        fluid_synth_program_select(synth, 9, sfont, 128, std::max(0, program));
      } else if (program >= 0) {
        keep_loaded(font, job.bank, program);
        fluid_synth_program_select(synth, ch, sfont, job.bank, program);
      }
      fluid_synth_set_gen(synth, ch, GEN_FINETUNE, static_cast<float>(detune_cents));
    }
  }
  fluid_synth_t* synth = lent->get();
  fluid_synth_reverb_on(synth, -1, job.reverb ? 1 : 0);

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
      fluid_synth_write_float(synth, n, p, 0, 2, p, 1, 2);
      at += n;
    }
  };
  for (const auto& e : events) {
    write_to(static_cast<int64_t>(std::llround(e.time * rate_)));
    if (e.type == 2) {
      fluid_synth_noteon(synth, e.channel, e.a, e.b);
    } else if (e.type == 0) {
      fluid_synth_noteoff(synth, e.channel, e.a);
    } else if (e.a < 0) {
      fluid_synth_pitch_bend(synth, e.channel, std::clamp(e.b, 0, 16383));
    } else {
      fluid_synth_cc(synth, e.channel, e.a, std::clamp(e.b, 0, 127));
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
  return true;
}

std::string synthesizer_version() { return fluid_version_str(); }

}  // namespace mk
