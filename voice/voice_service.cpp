#include "voice/voice_service.h"

#include "core/keyboard.h"
#include "performance/player.h"
#include "platform/ini.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

namespace {

constexpr const char* kMicPermission = "android.permission.RECORD_AUDIO";
constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

std::string in_folder(const std::string& folder, std::string_view name) {
  // An empty folder leaves the name alone; otherwise exactly one "/" is ensured: "rec" and "a.wav"
  // give "rec/a.wav", and "rec/" gives the same.
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + std::string(name);
}

}  // namespace

std::string take_file(int slot) { return "sndquvitone" + std::to_string(slot) + ".wav"; }
std::string take_key(int slot) { return "M" + std::to_string(slot); }

bool is_ios(App& app) { return app.pf.device.os_name() == "ios"; }

std::string service_path(App& app, std::string_view name) { return in_folder(app.pf.recorder.folder(), name); }

std::string VoiceFilePath_(App& app, std::string_view name, int) {
  if (!is_ios(app)) return service_path(app, name);
  IniFile ini(app.storage(), kRecordFolderFile);
  // Plain concatenation: the stored folder must already end with "/", as service_path() with an
  // empty name provides.
  return ini.read_string("path", "path", "0__0__0.wav") + std::string(name);
}

bool mic_permission(App& app) {
  return is_ios(app) ? app.pf.recorder.has_microphone_permission() : app.pf.device.has_permission(kMicPermission);
}

bool storage_permission(App& app) { return is_ios(app) || app.pf.device.has_permission(kStoragePermission); }

void request_mic_permission(App& app) {
  if (is_ios(app))
    app.pf.recorder.request_microphone_permission();
  else
    app.pf.device.request_permission(kMicPermission);
}

void request_storage_permission(App& app) {
  if (!is_ios(app)) app.pf.device.request_permission(kStoragePermission);
}

// Clears the caller's flag through the reference, whereas VoicePlayStop_() leaves the caller to
// reset its own.
void VoiceRecordStop_(App& app, int& rec) {
  app.pf.recorder.stop();
  app.playing = 0;
  stop_key(app);
  stop_rhythm_sound(app);
  rec = 0;
}

bool VoicePlayStart_(App& app, const std::string& path) { return app.pf.recorder.play(path); }

void VoicePlayStop_(App& app) {
  app.pf.recorder.stop_playback();
  stop_key(app);
  stop_rhythm_sound(app);
}

// The limit counts bytes, not letters: at two bytes a letter, 100 Arabic letters fit and 101 do
// not. Both forms must pass. Bytes are compared as unsigned, so UTF-8 bytes from 0x80 up are not
// mistaken for control characters.
std::string take_name_problem(std::string_view typed, std::string_view shaped) {
  if (typed.empty() || shaped.empty()) return "empty";
  if (typed.size() > kMaxTakeNameBytes || shaped.size() > kMaxTakeNameBytes) return "too long";
  // A take name is only a value of the take list (the take files have fixed
  // names), so "/", "\" and ".." are fine; a control character would not
  // come back from the list as it was typed.
  for (std::string_view s : {typed, shaped})
    for (unsigned char c : s)
      if (c < 0x20 || c == 0x7f) return "control character";
  return "";
}

}  // namespace mk
