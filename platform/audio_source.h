// What an audio device pulls its frames from: the sampler engine
// (audio/sampler_sound.h) mixes the app's sounds into each buffer the device
// asks for. The device outputs know only this.
#pragma once

namespace mk {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Frames per second of what mix() gives.
  virtual int rate() const = 0;
  // Fills `frames` interleaved stereo frames, on the audio thread: no
  // allocation, no lock, no wait.
  virtual void mix(float* stereo, int frames) = 0;
};

}  // namespace mk
