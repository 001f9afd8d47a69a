// A song written as a Standard MIDI File, format 1, 500 ticks a quarter note
// at 120 beats a minute (one tick is one millisecond):
// - track 0: the tempo, the song's title and its maqam as text events;
// - one track per voice (the main instrument, the second when the dual voice
//   is on) with its General MIDI program; each note at its recorded time on a
//   channel of its own while it sounds, its pitch bend (from its key's
//   tuning, as MIDI out sends it) before its note-on; channel 10 (drums in
//   General MIDI) is never used;
// - a last track with the rhythm's start as a marker.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/midi_file.h"

namespace mk {

class OfflineSong;

inline constexpr int kTicksPerQuarter = 500;
inline constexpr uint32_t kMicrosecondsPerQuarter = 500000;  // 120 bpm

// The tracks of an opened song.
std::vector<MidiTrack> song_midi_tracks(OfflineSong& song, int base_note);

// Exports `song` into `out`; false with a message for the user.
bool export_midi(const std::filesystem::path& song, const std::filesystem::path& out,
                 const std::filesystem::path& app_files, int base_note, std::string& error);

}  // namespace mk
