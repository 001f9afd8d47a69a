#include "platform/headless/device.h"

#include <algorithm>

namespace mk::headless {

bool HeadlessDevice::has_permission(const std::string& name) {
  return std::any_of(granted.begin(), granted.end(),
                     [&](const std::string& g) { return g == "*" || g == name; });
}

bool HeadlessRecorder::start(const std::string& path) {
  // A refused start leaves recording_path as it was, so recording() does not change.
  if (!mic_permission || !storage_.resolve(path)) return false;
  recording_path = path;
  return true;
}

void HeadlessRecorder::stop() {
  // Without a recording under way nothing is written.
  if (recording_path.empty()) return;
  // A recording leaves a small WAV header so that the file exists.
  static const char header[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E',
                                  'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                  static_cast<char>(0x80), static_cast<char>(0xBB), 0, 0,
                                  0, 0x77, 1, 0, 2, 0, 16, 0,
                                  'd', 'a', 't', 'a', 0, 0, 0, 0};
  storage_.write_text(recording_path, std::string_view(header, sizeof header));
  recording_path.clear();
}

bool HeadlessRecorder::play(const std::string& path) {
  if (!storage_.exists(path)) return false;
  playing_path = path;
  return true;
}

}  // namespace mk::headless
