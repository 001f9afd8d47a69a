// Desktop voice recorder: the default SDL capture device (16-bit mono) into
// a WAV file of the app's storage, written whole when recording stops, and
// playback of a WAV file on the default output device. No callbacks: the
// host's update() moves captured audio out of SDL's queue once a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/recorder.h"
#include "platform/storage.h"

namespace mk::sdl {

class SdlRecorder : public Recorder {
 public:
  // Checks a take's file before it reaches the audio device (the desktop
  // gives the sound-file limits of audio/sample_file.h); false with the
  // reason. A take from storage may be anything.
  using TakeCheck = std::function<bool(const std::string& path, std::string* why)>;
  explicit SdlRecorder(Storage& storage, TakeCheck check = nullptr) : storage_(storage), check_(std::move(check)) {}
  ~SdlRecorder() override;

  std::string folder() const override { return ""; }
  bool has_microphone_permission() override { return true; }
  bool has_microphone() override;
  void request_microphone_permission() override {}
  bool start(const std::string& path) override;
  void stop() override;
  bool recording() const override { return capture_ != 0; }
  bool play(const std::string& path) override;
  void stop_playback() override;
  bool playing() const override;

  // Takes in what the microphone recorded and ends a finished playback.
  void update();
  // Samples taken in from the microphone since the recording started.
  size_t captured_samples() const { return samples_.size(); }

  // 16-bit PCM WAV bytes of mono or stereo samples.
  static std::string wav_bytes(const std::vector<std::int16_t>& samples, int rate, int channels);

 private:
  bool audio_up();

  Storage& storage_;
  TakeCheck check_;
  std::uint32_t capture_ = 0, output_ = 0;
  int rate_ = 0, channels_ = 1;
  std::string path_;
  std::vector<std::int16_t> samples_;
  bool own_audio_ = false;
};

}  // namespace mk::sdl
