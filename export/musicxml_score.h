// A song as sheet music: its recorded milliseconds quantised to a grid of
// sixteenth notes at a tempo, in 4/4 bars, each voice a part of chords and
// rests, notes that cross a bar line split and tied, every lowered key
// spelled as the song's maqam spells it.
#pragma once

#include <string>
#include <vector>

#include "export/offline_song.h"
#include "core/intonation.h"

namespace mk {

// The grid: a quarter note is this many divisions (a division is a
// sixteenth), a 4/4 bar four quarters.
inline constexpr int kDivisionsPerQuarter = 4;
inline constexpr int kBarDivisions = 4 * kDivisionsPerQuarter;
// The tempo when the song tells none: a quarter note is 500 ms.
inline constexpr double kDefaultBpm = 120;
// The longest song written as sheet music: four hours are 7200 bars at 120
// bpm, far past any performance, and they bound the score a song file whose
// length is a wild number would ask for.
inline constexpr double kMaxScoreMs = 4 * 3600 * 1000.0;

// A written pitch: step "C".."B", alteration in semitones (-0.5 a quarter
// tone flat), the octave of scientific pitch (C4 middle C) and the
// accidental's MusicXML name ("" for none).
struct WrittenPitch {
  char step = 'C';
  double alter = 0;
  int octave = 4;
  const char* accidental = "";
};

// Key k (0..24) written: a natural key by its name (C#, Eb, F#, G#, Bb), a
// lowered one as the half-flat of its spelled note, C1 being the C of
// `c1_octave`.
WrittenPitch written_pitch(int key, bool lowered, Spelling spelling, int c1_octave = 3);

// One note or chord or rest of a part, within one bar.
struct ScoreEvent {
  int start = 0;                  // divisions from the song's start
  int duration = 0;               // divisions
  std::vector<int> keys;          // empty: a rest
  bool tie_start = false;         // tied on to the next event
  bool tie_stop = false;          // tied on from the event before
  bool whole_bar_rest = false;
};

struct ScorePart {
  std::string instrument;  // the voice's instrument, its name in the part list
  int gm_program = 0;      // 0..127
  bool bass_clef = false;  // most notes below middle C
  std::vector<std::vector<ScoreEvent>> bars;
};

struct Score {
  std::string title, performer, maqam;
  double bpm = kDefaultBpm;
  std::vector<ScorePart> parts;
  std::array<bool, 25> lowered{};  // each key's tuning in the song
  ClassSpelling spelling{};
};

// The score of an opened song: one part for the main voice and, when the
// song has a second voice, one for it.
Score song_score(OfflineSong& song, double bpm = kDefaultBpm);

// A duration of 1..16 divisions as MusicXML's note type and dots; false
// when it is not one note (5, 7, 9 ...: those are split and tied).
bool note_type(int divisions, const char*& type, int& dots);

}  // namespace mk
