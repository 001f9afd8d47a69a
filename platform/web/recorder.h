// Browser voice recorder (js/recorder.js): the microphone through
// getUserMedia and MediaRecorder (the browser asks the player for the
// permission on the first start), the take written whole into its storage
// file when recording stops; playback of a take through an audio element.
// The file holds what the browser records (Opus in WebM or Ogg) under the
// name the app gives; the browser's own player reads it back.
#pragma once

#include <string>

#include "platform/recorder.h"
#include "platform/storage.h"

namespace mk::web {

class WebRecorder : public Recorder {
 public:
  explicit WebRecorder(Storage& storage) : storage_(storage) {}
  std::string folder() const override { return ""; }
  bool has_microphone_permission() override { return true; }
  void request_microphone_permission() override {}
  bool start(const std::string& path) override;
  void stop() override;
  bool recording() const override { return recording_; }
  bool play(const std::string& path) override;
  void stop_playback() override;
  bool playing() const override { return playing_; }

  // From the page: the recorded bytes (empty when the microphone was
  // refused), and the end of a playback.
  void recorded(std::string_view bytes);
  void playback_ended() { playing_ = false; }

 private:
  Storage& storage_;
  std::string path_;
  bool recording_ = false, playing_ = false;
};

}  // namespace mk::web
