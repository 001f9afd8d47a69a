// Audio recording: records the microphone into a file of the app's storage
// and plays recorded files back.
#pragma once

#include <string>

namespace mk {

class Recorder {
 public:
  virtual ~Recorder() = default;
  // The storage folder in which recordings are kept ("" for the root).
  virtual std::string folder() const = 0;
  virtual bool has_microphone_permission() = 0;
  // Whether a microphone is there to record from (true when it cannot be
  // told).
  virtual bool has_microphone() { return true; }
  virtual void request_microphone_permission() = 0;
  // Starts recording into the storage file `path`; false when it cannot.
  virtual bool start(const std::string& path) = 0;
  virtual void stop() = 0;
  virtual bool recording() const = 0;
  // Plays a recorded storage file; stop_playback ends it.
  virtual bool play(const std::string& path) = 0;
  virtual void stop_playback() = 0;
  virtual bool playing() const = 0;
};

}  // namespace mk
