// Sound playback.
//
// A sound is a named resource ("Piano12", "Watariat3", a rhythm loop...). Its
// gain and its pitch ratio belong to the sound, not to one playback: setting
// them acts on every playing instance of the sound at once and stays for its
// later starts. Names are resolved to ids once; an unknown name still gets an
// id, and playing it is silent (a missing sample file is never an error).
//
// Contract of every backend:
// - play(id, loop) starts a new instance from the beginning at the sound's
//   current gain and pitch and returns its instance id. A one-shot instance
//   ends by itself when its sample ends; a looping one runs until stopped.
// - stop(id) ends every instance of the sound; stop_all() ends every
//   instance of every sound. A backend that makes real sound applies a short
//   de-click ramp, no longer than 5 ms.
// - set_gain(id, g, 0) sets the gain at once; set_gain(id, g, ms) with ms > 0
//   moves it linearly from its present value (where a fade in progress has
//   brought it) to g over ms milliseconds. Gain is 0 to 1.
// - set_pitch(id, r) sets the playback rate ratio (1 natural, 2 one octave
//   up); it acts on the playing instances at once, without a click.
// - pause(instance) holds an instance where it is; resume(instance) goes on.
// - playing(id) tells whether any instance of the sound plays (paused counts).
// - name(id) is the resource name given to sound().
// - keep_loaded(id, false) says the app will not start the sound soon (an
//   instrument that neither voice holds any more): a backend that holds its
//   samples in memory may release them once no instance plays it.
//   keep_loaded(id, true) says it will: released samples load again. A
//   start of a released sound still plays, once its samples are back.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mk {

using SoundId = int;      // -1 means no sound
using InstanceId = long;  // -1 means no instance
constexpr SoundId kNoSound = -1;
constexpr InstanceId kNoInstance = -1;

class Sound {
 public:
  virtual ~Sound() = default;

  // The id of a named sound; the same name always gives the same id.
  SoundId sound(std::string_view name);
  // The name of a sound id; "" for an id that was never given out.
  const std::string& name(SoundId id) const;
  // The number of ids given out so far (ids are 0 .. count-1).
  int sound_count() const { return static_cast<int>(names_.size()); }

  virtual InstanceId play(SoundId id, bool loop) = 0;
  virtual void stop(SoundId id) = 0;
  virtual void stop_all() = 0;
  virtual void set_gain(SoundId id, double gain, double fade_ms) = 0;
  virtual void set_pitch(SoundId id, double ratio) = 0;
  virtual void pause(InstanceId instance) = 0;
  virtual void resume(InstanceId instance) = 0;
  virtual bool playing(SoundId id) const = 0;
  virtual double gain(SoundId id) const = 0;
  virtual double pitch(SoundId id) const = 0;
  virtual void keep_loaded(SoundId, bool) {}

 protected:
  // Called when a new name gets its id, so that a backend can load it.
  virtual void on_new_sound(SoundId) {}

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, SoundId> ids_;
};

}  // namespace mk
