// The voice recorder's use of the platform's audio-recording service: the
// take files, the recording folder, the permissions, and the start and stop
// operations the recorder and the takes screens share.
#pragma once

#include <string>
#include <string_view>

#include "core/app.h"

namespace mk {

// The current take, overwritten by every recording.
inline constexpr const char* kCurrentTake = "Record_quvitone.wav";
// The list of saved takes and the recording folder of iOS.
inline constexpr const char* kTakeList = "Playlist0.ini";
inline constexpr const char* kRecordFolderFile = "pathios.ini";
inline constexpr int kTakeSlots = 16;
// Longest take name, in UTF-8 bytes.
inline constexpr size_t kMaxTakeNameBytes = 200;

inline constexpr const char* kRecordFirst = "يجب ان تسجل اغنية اولا!";
inline constexpr const char* kFileNotExist = "file not exist";
// Said before a recording would start without a microphone to record from.
inline constexpr const char* kNoMicrophoneArabic = "لا يوجد ميكروفون: لا يمكن التسجيل";
inline constexpr const char* kNoMicrophoneEnglish = "No microphone: nothing can be recorded";

// "sndquvitone<n>.wav": the file of take slot n.
std::string take_file(int slot);
// "M<n>": the key of slot n in the take list.
std::string take_key(int slot);

// The storage path of a file of the recording folder. On iOS with full = 1
// the folder is the one kept in pathios.ini ("0__0__0.wav" before the first
// recording, which names no folder); everywhere else it is the recording
// service's own. The service takes storage paths on every system, so the
// playback form (full = 0) is the same path.
std::string VoiceFilePath_(App& app, std::string_view name, int full);
// The storage path of a file in the recording service's own folder (for an
// empty name: the folder, ending with "/" unless it is the storage root).
std::string service_path(App& app, std::string_view name);

bool is_ios(App& app);
// The microphone and the storage permission (storage counts as granted on
// iOS), and asking for a missing one.
bool mic_permission(App& app);
bool storage_permission(App& app);
void request_mic_permission(App& app);
void request_storage_permission(App& app);

// Stops recording, the song and its rhythm; rec goes to 0.
void VoiceRecordStop_(App& app, int& rec);
// Starts playing a take file; false when the service could not.
bool VoicePlayStart_(App& app, const std::string& path);
// Stops the take's playback, the song and its rhythm.
void VoicePlayStop_(App& app);

// Why a typed take name (as typed, and shaped) may not be stored; "" when it
// may: empty, a control character, "/" or "\", "..", or too long.
std::string take_name_problem(std::string_view typed, std::string_view shaped);

}  // namespace mk
