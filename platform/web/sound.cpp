/*
 * Keeps the app's own record of what sounds and passes commands on to the page's audio code. A
 * play gets a new instance number, held with its sound id until a stop or the page's report
 * through ended() removes it; playing() looks only at that record. Gain and pitch are kept per
 * sound, so reading them back does not ask the page.
 */
#include "platform/web/sound.h"

#include <emscripten.h>

#include <algorithm>

// The audio side lives in js/sound.js (MKWeb.sound).
EM_JS(void, mk_js_sound_load, (int id, const char* name), { MKWeb.sound.load(id, UTF8ToString(name)); });
EM_JS(void, mk_js_sound_play, (int id, double instance, int loop), {
  MKWeb.sound.play(id, instance, loop !== 0);
});
EM_JS(void, mk_js_sound_stop, (int id), { MKWeb.sound.stop(id); });
EM_JS(void, mk_js_sound_stop_all, (), { MKWeb.sound.stopAll(); });
EM_JS(void, mk_js_sound_gain, (int id, double gain, double fade_ms), {
  MKWeb.sound.setGain(id, gain, fade_ms);
});
EM_JS(void, mk_js_sound_pitch, (int id, double ratio), { MKWeb.sound.setPitch(id, ratio); });
EM_JS(void, mk_js_sound_pause, (double instance, int on), { MKWeb.sound.pause(instance, on !== 0); });
// HEAP32 counts in 4-byte steps, so byte address 4096 is index 1024. Array.from copies the ids, as
// the view is on memory that C++ goes on using.
EM_JS(void, mk_js_sound_want, (const int* ids, int n), {
  MKWeb.sound.want(Array.from(HEAP32.subarray(ids >> 2, (ids >> 2) + n)));
});

namespace mk::web {

WebSound::WebSound(const Clock& clock) : clock_(clock) {}

void WebSound::on_new_sound(SoundId id) {
  // state() indexes without a check, so the slot must exist before a gain or pitch is set. Growing
  // may move the states: keep no reference across it.
  if (static_cast<size_t>(id) >= states_.size()) states_.resize(static_cast<size_t>(id) + 1);
  mk_js_sound_load(id, name(id).c_str());
}

WebSound::State& WebSound::state(SoundId id) { return states_[static_cast<size_t>(id)]; }

InstanceId WebSound::play(SoundId id, bool loop) {
  if (id < 0 || id >= sound_count()) return kNoInstance;
  const InstanceId in = next_instance_++;
  instances_[in] = id;
  mk_js_sound_play(id, static_cast<double>(in), loop ? 1 : 0);
  return in;
}

void WebSound::stop(SoundId id) {
  if (id < 0 || id >= sound_count()) return;
  // Removes every instance of the sound; a later ended() for one of them finds nothing to erase.
  std::erase_if(instances_, [&](const auto& kv) { return kv.second == id; });
  mk_js_sound_stop(id);
}

void WebSound::stop_all() {
  instances_.clear();
  mk_js_sound_stop_all();
}

void WebSound::set_gain(SoundId id, double g, double fade_ms) {
  if (id < 0 || id >= sound_count()) return;
  g = std::clamp(g, 0.0, 1.0);
  State& s = state(id);
  const double now = clock_.now_ms();
  s.gain.set(g, fade_ms, now);
  mk_js_sound_gain(id, g, std::max(0.0, fade_ms));
}

void WebSound::set_pitch(SoundId id, double ratio) {
  // Written as !(ratio > 0) so that NaN is refused along with zero and negatives.
  if (id < 0 || id >= sound_count() || !(ratio > 0)) return;
  state(id).pitch = ratio;
  mk_js_sound_pitch(id, ratio);
}

void WebSound::pause(InstanceId instance) {
  // An instance already stopped or ended is no longer in the map, and the page is not called.
  if (instances_.count(instance)) mk_js_sound_pause(static_cast<double>(instance), 1);
}

void WebSound::resume(InstanceId instance) {
  if (instances_.count(instance)) mk_js_sound_pause(static_cast<double>(instance), 0);
}

bool WebSound::playing(SoundId id) const {
  return std::any_of(instances_.begin(), instances_.end(),
                     [&](const auto& kv) { return kv.second == id; });
}

double WebSound::gain(SoundId id) const {
  if (id < 0 || static_cast<size_t>(id) >= states_.size()) return 1.0;
  return states_[static_cast<size_t>(id)].gain.at(clock_.now_ms());
}

double WebSound::pitch(SoundId id) const {
  if (id < 0 || static_cast<size_t>(id) >= states_.size()) return 1.0;
  return states_[static_cast<size_t>(id)].pitch;
}

void WebSound::ended(InstanceId instance) { instances_.erase(instance); }

void WebSound::want(std::vector<SoundId> ids) {
  std::sort(ids.begin(), ids.end());
  // unique drops only neighbouring duplicates, hence the sort first. With ten sounds, {5, 2, 5,
  // -1} becomes {2, 5}, so the same set in another order matches wanted_ and costs no call.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::erase_if(ids, [&](SoundId id) { return id < 0 || id >= sound_count(); });
  if (ids == wanted_) return;
  wanted_ = std::move(ids);
  mk_js_sound_want(wanted_.data(), static_cast<int>(wanted_.size()));
}

}  // namespace mk::web
