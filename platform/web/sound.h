// Browser sound on WebAudio (js/sound.js), played by a sampler on the audio
// thread (js/sound_worklet.js) with the desktop sampler's behaviour: a gain
// per sound (set at once or faded linearly), the pitch ratio as each
// instance's playback rate (changed over a few milliseconds, so it never
// clicks), looping instances that loop the sample's loop region, stop and
// pause with a 3 ms de-click ramp.
//
// Samples are the sound bank encoded for the browser (sounds/NAME.ogg among
// the shipped files, loop regions in sounds/index.json), fetched and decoded
// when a name gets its id; an instance started before its sample is there
// begins when it arrives (a one-shot only while a finger or key that was
// held when it started still is), one whose sample is missing ends silently
// at once. Decoded samples are kept for the sounds in use (want) and a few
// more; the page decodes the others again when needed. The state the app
// reads (gain with fades in progress, pitch, which instances play) is kept
// here against the page's clock, so the queries never wait for the audio
// side.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/gain_fade.h"
#include "platform/sound.h"

namespace mk::web {

class WebSound : public Sound {
 public:
  explicit WebSound(const Clock& clock);

  InstanceId play(SoundId id, bool loop) override;
  void stop(SoundId id) override;
  void stop_all() override;
  void set_gain(SoundId id, double gain, double fade_ms) override;
  void set_pitch(SoundId id, double ratio) override;
  void pause(InstanceId instance) override;
  void resume(InstanceId instance) override;
  bool playing(SoundId id) const override;
  double gain(SoundId id) const override;
  double pitch(SoundId id) const override;

  // From the audio side: an instance came to its end (a one-shot's sample
  // ended, a loop faded out to silence, a waiting start was dropped), or its
  // sample is missing.
  void ended(InstanceId instance);

  // The sounds the app has in use (the voices' keys, the rhythm): their
  // samples are kept decoded, others may be let go (js/sound.js). Tells the
  // page only when the set changed.
  void want(std::vector<SoundId> ids);

 protected:
  void on_new_sound(SoundId id) override;

 private:
  struct State {
    GainFade gain;
    double pitch = 1;
  };
  State& state(SoundId id);

  const Clock& clock_;
  std::vector<State> states_;
  std::unordered_map<InstanceId, SoundId> instances_;
  InstanceId next_instance_ = 1;
  std::vector<SoundId> wanted_;
};

}  // namespace mk::web
