/*
 * Builds the score of an opened song. song_score takes the song's notes through timeline, which
 * rounds them to the grid and merges them into one line of chords and rests, then through bars_of,
 * which cuts that line into pieces a single note sign can show. The same bars serve each voice.
 * written_pitch and note_type are called later, when the score is written out, to name each key
 * and duration.
 */
#include "export/musicxml_score.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "instruments/gm_program.h"
#include "platform/ini.h"
#include "text/plain_letters.h"
#include "tuning/tuning.h"

namespace mk {

namespace {

// Each class as a letter (0 C .. 6 B) and the alteration of its key's name.
constexpr int kLetter[12] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6};
// Read together with kLetter: class 3 is letter 2 (E) with -1, so E flat; class 6 is letter 3 (F)
// with +1, so F sharp.
constexpr int kNameAlter[12] = {0, 1, 0, -1, 0, 0, 1, 0, 1, 0, -1, 0};
constexpr char kSteps[8] = "CDEFGAB";
constexpr int kLetterClass[7] = {0, 2, 4, 5, 7, 9, 11};

// The representable durations, longest first: whole, dotted half, half,
// dotted quarter, quarter, dotted eighth, eighth, sixteenth.
constexpr int kPieces[8] = {16, 12, 8, 6, 4, 3, 2, 1};

int to_divisions(double ms, double bpm) {
  // At 120 bpm a division is 60000 / 120 / 4 = 125 ms, so 300 ms is 2.4 divisions and rounds to 2.
  const double division_ms = 60000.0 / bpm / kDivisionsPerQuarter;
  return static_cast<int>(std::lround(ms / division_ms));
}

// A stretch of the timeline: a chord (keys) or a rest, [start, end).
struct Span {
  int start, end;
  std::vector<int> keys;
};

// The part's timeline: chords by onset, each held to its longest note or to
// the next onset, whichever comes first; rests between.
std::vector<Span> timeline(const std::vector<SongNote>& notes, double bpm) {
  std::map<int, Span> chords;
  for (const SongNote& n : notes) {
    const int on = std::max(0, to_divisions(n.start_ms, bpm));
    // A note shorter than the grid still gets one division, so no chord has zero length.
    const int off = std::max(on + 1, to_divisions(n.end_ms, bpm));
    // Notes whose starts round to the same division share one entry and become a chord; the first
    // one creates it.
    Span& s = chords.try_emplace(on, Span{on, off, {}}).first->second;
    s.end = std::max(s.end, off);
    // A key struck twice within one division is written once.
    if (std::find(s.keys.begin(), s.keys.end(), n.key) == s.keys.end()) s.keys.push_back(n.key);
  }
  std::vector<Span> out;
  int cursor = 0;
  for (auto it = chords.begin(); it != chords.end(); ++it) {
    Span s = it->second;
    auto next = std::next(it);
    // One voice cannot overlap itself: a chord from 0 to 8 with another starting at 4 is cut to 0
    // to 4.
    if (next != chords.end()) s.end = std::min(s.end, next->first);
    if (s.start > cursor) out.push_back({cursor, s.start, {}});
    // Lowest pitch first; key numbers themselves are not compared, only the position flag_of_key
    // gives.
    std::sort(s.keys.begin(), s.keys.end(), [](int a, int b) { return flag_of_key(a) < flag_of_key(b); });
    out.push_back(s);
    cursor = s.end;
  }
  // Rounds up to a bar line so that a rest fills the last bar: a cursor of 18 gives (18 + 15) / 16
  // * 16 = 32, and one of 32 stays.
  const int end = (cursor + kBarDivisions - 1) / kBarDivisions * kBarDivisions;
  if (end > cursor) out.push_back({cursor, end, {}});
  return out;
}

// The timeline cut at the bar lines and into written durations, the pieces
// of a chord tied.
std::vector<std::vector<ScoreEvent>> bars_of(const std::vector<Span>& spans) {
  std::vector<std::vector<ScoreEvent>> bars;
  for (const Span& s : spans) {
    int at = s.start;
    while (at < s.end) {
      const size_t bar = static_cast<size_t>(at / kBarDivisions);
      if (bars.size() <= bar) bars.resize(bar + 1);
      const int bar_end = static_cast<int>(bar + 1) * kBarDivisions;
      const int stop = std::min(s.end, bar_end);
      // A rest that covers a bar from line to line is one event and is not cut into pieces.
      if (s.keys.empty() && at % kBarDivisions == 0 && stop == bar_end) {
        bars[bar].push_back({at, kBarDivisions, {}, false, false, true});
        at = stop;
        continue;
      }
      while (at < stop) {
        int piece = 1;
        // Takes the longest piece that fits, so 5 divisions become 4 + 1 and 7 become 6 + 1. The
        // last piece is 1, so one is always found and the loop advances.
        for (int p : kPieces)
          if (p <= stop - at) {
            piece = p;
            break;
          }
        ScoreEvent e{at, piece, s.keys, false, false, false};
        if (!s.keys.empty()) {
          // Compared with the whole span, not the bar, so ties also cross bar lines. A chord from
          // 14 to 21 gives 14-16, 16-20 and 20-21: the first only starts a tie, the last only
          // stops one, the middle does both.
          e.tie_stop = at > s.start;
          e.tie_start = at + piece < s.end;
        }
        bars[bar].push_back(e);
        at += piece;
      }
    }
  }
  return bars;
}

}  // namespace

WrittenPitch written_pitch(int key, bool lowered, Spelling spelling, int c1_octave) {
  WrittenPitch w;
  const int semitone = flag_of_key(key) - 1;  // from C1
  const int c = semitone % 12;
  int letter = kLetter[c];
  int alter = kNameAlter[c];
  // Only black keys have two spellings. Lowered class 1 is C with +1 - 0.5 = 0.5 (quarter-sharp)
  // when spelled sharp, or D with -1 - 0.5 = -1.5 (three-quarters-flat) when spelled flat. A
  // lowered white key keeps its letter and gets -0.5.
  if (lowered && is_black_class(c)) {
    // The half-flat of the sharp below or of the flat above.
    letter = spelling == Spelling::sharp ? kLetterClass[letter] < c ? letter : letter - 1
                                         : kLetterClass[letter] > c ? letter : letter + 1;
    alter = c - kLetterClass[letter];
  }
  w.step = kSteps[letter];
  // The letter chosen above never crosses from B to C, so the octave follows from the key alone.
  w.octave = c1_octave + semitone / 12;
  w.alter = alter - (lowered ? 0.5 : 0);
  if (!lowered) {
    w.accidental = alter > 0 ? "sharp" : alter < 0 ? "flat" : "";
  } else {
    w.accidental = w.alter == 0.5 ? "quarter-sharp" : w.alter == -0.5 ? "quarter-flat" : "three-quarters-flat";
  }
  return w;
}

bool note_type(int divisions, const char*& type, int& dots) {
  switch (divisions) {
    case 16: type = "whole"; dots = 0; return true;
    case 12: type = "half"; dots = 1; return true;
    case 8: type = "half"; dots = 0; return true;
    case 6: type = "quarter"; dots = 1; return true;
    case 4: type = "quarter"; dots = 0; return true;
    case 3: type = "eighth"; dots = 1; return true;
    case 2: type = "eighth"; dots = 0; return true;
    case 1: type = "16th"; dots = 0; return true;
    default: return false;
  }
}

// The song must already be open: this reads the app's state and the copy that OfflineSong::open
// stored as song.ini.
Score song_score(OfflineSong& song, double bpm) {
  App& app = song.app();
  Score score;
  score.bpm = bpm;
  score.title = plain_letters(app.select);
  score.maqam = app.mkam;
  {
    IniFile f(app.storage(), "song.ini");
    score.performer = plain_letters(f.read_string("Prefs", "Musicer Name", ""));
  }
  // Any tuning value other than 1 counts as lowered.
  for (int k = 0; k < kKeys; ++k) score.lowered[static_cast<size_t>(k)] = app.keytone[static_cast<size_t>(k)] != 1;
  score.spelling = maqam_spelling(app.mkam);

  const std::vector<SongNote> notes = song.notes();
  int low = 0;
  // Counts the notes less than 12 semitones above C1, which is below middle C as C1 is written in
  // octave 3.
  for (const SongNote& n : notes) low += flag_of_key(n.key) - 1 < 12 ? 1 : 0;
  const std::vector<std::vector<ScoreEvent>> bars = bars_of(timeline(notes, bpm));
  auto part = [&](const std::string& instrument) {
    ScorePart p;
    p.instrument = instrument;
    p.gm_program = gm_program(instrument);
    // More than half must be low: 2 of 3 gives the bass clef, 2 of 4 does not.
    p.bass_clef = 2 * low > static_cast<int>(notes.size());
    p.bars = bars;
    return p;
  };
  score.parts.push_back(part(app.snd));
  if (!app.nagmteen.empty()) score.parts.push_back(part(app.nagmteen));
  return score;
}

}  // namespace mk
