// The desktop audio output: an SDL2 audio device whose callback pulls its
// frames from an AudioSource (the sampler engine). Float stereo at the
// source's rate, with a small buffer.
//
//   mk::SamplerSound sound({}, mk::SampleLocator({user_sounds, cache}).source());
//   mk::SdlAudioOutput out;
//   if (!out.open(sound, {}, &error)) { /* run silent, log error */ }
//   ... every frame: sound.update(); ...
//   out.close();   // before `sound` goes away
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio_source.h"

namespace mk {

struct AudioOutputSettings {
  int buffer_frames = 256;   // asked of the device; it may choose another
  const char* device = nullptr;  // SDL device name; null: the default
};

class SdlAudioOutput {
 public:
  SdlAudioOutput() = default;
  ~SdlAudioOutput() { close(); }
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Opens the device at the source's rate, stereo, and starts it. Brings up
  // SDL's audio subsystem when it is not yet up. False with a message in
  // `error` when no device can be opened.
  bool open(AudioSource& engine, const AudioOutputSettings& settings,
            std::string* error = nullptr);
  // Stops the callback and closes the device; nothing is mixed afterwards.
  void close();

  bool is_open() const { return device_ != 0; }
  // The buffer size the device granted, in frames.
  int buffer_frames() const { return buffer_frames_; }
  int rate() const { return rate_; }

  // Called on the audio thread after each mixed buffer, with the output (for
  // measurements and recording). Must obey the callback's rules: no
  // allocation, no lock, no wait. Set it before open().
  using Tap = void (*)(void* user, const float* stereo, int frames);
  void set_tap(Tap tap, void* user) { tap_ = tap; tap_user_ = user; }

 private:
  static void callback(void* user, uint8_t* stream, int len);

  AudioSource* engine_ = nullptr;
  uint32_t device_ = 0;
  int buffer_frames_ = 0;
  int rate_ = 0;
  bool own_subsystem_ = false;
  Tap tap_ = nullptr;
  void* tap_user_ = nullptr;
};

}  // namespace mk
