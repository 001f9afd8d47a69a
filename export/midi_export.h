// A song written as a Standard MIDI File, format 1, 500 ticks a quarter note
// at 120 beats a minute (one tick is one millisecond):
// - track 0: the tempo, the song's title and its maqam as text events;
// - one track per voice (the main instrument, the second when the dual voice
//   is on) with its General MIDI program; each note at its recorded time on a
//   channel of its own while it sounds, its pitch bend (from its key's
//   tuning, as MIDI out sends it) before its note-on; channel 10 (drums in
//   General MIDI) is never used;
// - a last track with the rhythm's start as a marker.
// Each note is the one its key sound sounds (its sample's unity note,
// midi/sounding_notes.h). A note of an instrument that rings out is held
// while its sample rings (its length at the note's pitch), until the key
// is struck again (at most to the WAV's end), so that a General MIDI player
// rings as the WAV does; a sustained instrument's note ends at its release. When
// every channel of a voice sounds, the note that ends first gives its
// channel up at the new note's start.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/midi_file.h"
#include "midi/sounding_notes.h"
#include "audio/sample_file.h"
#include "audio/sample_locator.h"

namespace mk {

class OfflineSong;

// What the sample files of some folders tell of each key sound (the first
// folder holding NAME.wav wins, as for the sampler): the note it names and
// how long it plays. Each file's header is read once.
class KeySoundFiles {
 public:
  explicit KeySoundFiles(std::vector<std::string> folders) : locator_(std::move(folders)) {}
  // -1 when there is no file or it names no note.
  int unity_note(const std::string& name) { return info(name).unity_note; }
  // 0 when there is no file.
  double seconds(const std::string& name) { return info(name).seconds; }
  // For SoundingNotes::learn.
  SoundingNotes::UnityNote unity() {
    return [this](const std::string& name) { return unity_note(name); };
  }

 private:
  const SampleFileInfo& info(const std::string& name);
  SampleLocator locator_;
  std::map<std::string, SampleFileInfo> known_;
};

inline constexpr int kTicksPerQuarter = 500;
inline constexpr uint32_t kMicrosecondsPerQuarter = 500000;  // 120 bpm

// The tracks of an opened song, its key sounds found in `sound_folders`
// (the first folder holding NAME.wav wins); sets with no sample that names
// a note sound from `base_note` at C1.
std::vector<MidiTrack> song_midi_tracks(OfflineSong& song, int base_note,
                                        const std::vector<std::string>& sound_folders = {});

// Exports `song` into `out`; false with a message for the user.
bool export_midi(const std::filesystem::path& song, const std::filesystem::path& out,
                 const std::filesystem::path& app_files, int base_note, std::string& error,
                 const std::vector<std::string>& sound_folders = {});

}  // namespace mk
