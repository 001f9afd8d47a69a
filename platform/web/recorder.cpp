/*
 * Checks paths against the storage and has the page record or play. The recorded bytes come later
 * through recorded(), which writes them to the path that start() remembered.
 */
#include "platform/web/recorder.h"

#include <emscripten.h>

EM_JS(void, mk_js_record, (int on), { MKWeb.recorder.record(on !== 0); });
EM_JS(int, mk_js_play_take, (const char* path), { return MKWeb.recorder.play(UTF8ToString(path)) ? 1 : 0; });
EM_JS(void, mk_js_stop_take, (), { MKWeb.recorder.stopPlayback(); });

namespace mk::web {

bool WebRecorder::start(const std::string& path) {
  if (recording_ || !storage_.resolve(path)) return false;
  path_ = path;
  recording_ = true;
  mk_js_record(1);
  return true;
}

void WebRecorder::stop() {
  if (!recording_) return;
  // path_ stays set, because recorded() needs it when the page delivers the take.
  recording_ = false;
  mk_js_record(0);
}

void WebRecorder::recorded(std::string_view bytes) {
  // Nothing recorded (the microphone refused or missing): the recording ends.
  if (bytes.empty()) recording_ = false;
  if (!bytes.empty() && !path_.empty()) storage_.write_text(path_, bytes);
  path_.clear();
}

bool WebRecorder::play(const std::string& path) {
  auto real = storage_.resolve(path);
  if (!real || !storage_.exists(path)) return false;
  // Ends a running playback first; a path that fails the checks above leaves it playing.
  stop_playback();
  playing_ = mk_js_play_take(real->c_str()) != 0;
  return playing_;
}

void WebRecorder::stop_playback() {
  if (playing_) mk_js_stop_take();
  playing_ = false;
}

}  // namespace mk::web
