/*
 * Writes a Score as one MusicXML string, from top to bottom. musicxml_text puts out the header,
 * the list of parts and then each part's bars, and calls note_xml for each key of a chord. Within
 * a bar the calls share a set of altered staff lines, which decides where an accidental or a
 * natural sign is shown, so notes must be written in playing order. Names and titles pass through
 * escaped, while pitches and durations are built from numbers and fixed words.
 */
#include "export/musicxml_writer.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "text/utf8.h"
#include "tuning/tuning.h"

namespace mk {

namespace {

// Text for an XML element or attribute: the markup characters escaped,
// control characters and bad bytes dropped (XML 1.0 cannot hold them).
std::string escaped(std::string_view s) {
  // Works on decoded characters, so a multi-byte letter is kept or dropped whole. The continue
  // skips to the next character of the loop; tab and newline stay, while a carriage return is
  // dropped.
  std::string out;
  for (char32_t c : utf8_decode(s)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0xFFFD || c == 0xFFFE || c == 0xFFFF) continue;
        utf8_append(out, c);
    }
  }
  return out;
}

// %g leaves out trailing zeros: 120 gives "120" and -0.5 gives "-0.5".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Writes one key of an event as a note element. The child elements follow the fixed sequence of
// the MusicXML DTD, so a new one has to go in its proper place. altered_in_bar is both read and
// updated.
void note_xml(std::string& x, const ScoreEvent& e, int key, bool chord, const Score& score,
              std::set<std::pair<char, int>>& altered_in_bar) {
  x += "      <note>\n";
  // Marks a note that starts together with the one before it; without it the notes of a chord
  // would follow one another in time.
  if (chord) x += "        <chord/>\n";
  const bool lowered = score.lowered[static_cast<size_t>(key)];
  // The spelling is looked up by pitch class, 0 for C to 11 for B, whatever the octave.
  const WrittenPitch p = written_pitch(key, lowered, score.spelling[static_cast<size_t>((flag_of_key(key) - 1) % 12)]);
  x += "        <pitch><step>" + std::string(1, p.step) + "</step>";
  if (p.alter != 0) x += "<alter>" + number(p.alter) + "</alter>";
  x += "<octave>" + std::to_string(p.octave) + "</octave></pitch>\n";
  x += "        <duration>" + std::to_string(e.duration) + "</duration>\n";
  if (e.tie_stop) x += "        <tie type=\"stop\"/>\n";
  if (e.tie_start) x += "        <tie type=\"start\"/>\n";
  x += "        <voice>1</voice>\n";
  const char* type = "16th";
  int dots = 0;
  // The durations bars_of makes are all ones note_type knows, so the values set above are
  // replaced.
  note_type(e.duration, type, dots);
  x += "        <type>" + std::string(type) + "</type>\n";
  for (int d = 0; d < dots; ++d) x += "        <dot/>\n";
  // Each altered note shows its accidental (a tied continuation in the same
  // bar does not); a natural after an altered note of its line shows one.
  const std::pair<char, int> line{p.step, p.octave};
  std::string accidental = p.accidental;
  // For F sharp, F, F in one bar, the second note finds its line in the set and shows a natural;
  // it then clears the line, so the third shows nothing.
  if (accidental.empty() && altered_in_bar.count(line)) accidental = "natural";
  // A tied note that begins exactly on a bar line does repeat its accidental, since signs last
  // only to the end of a bar.
  if (!accidental.empty() && !(e.tie_stop && e.start % kBarDivisions != 0))
    x += "        <accidental>" + accidental + "</accidental>\n";
  if (*p.accidental) altered_in_bar.insert(line);
  else altered_in_bar.erase(line);
  // MusicXML keeps the two apart: tie above is for the sound, tied here is for the drawn curve.
  if (e.tie_start || e.tie_stop) {
    x += "        <notations>";
    if (e.tie_stop) x += "<tied type=\"stop\"/>";
    if (e.tie_start) x += "<tied type=\"start\"/>";
    x += "</notations>\n";
  }
  x += "      </note>\n";
}

}  // namespace

std::string musicxml_text(const Score& score) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
      "<score-partwise version=\"3.1\">\n";
  x += "  <work><work-title>" + escaped(score.title) + "</work-title></work>\n";
  x += "  <identification>\n";
  if (!score.performer.empty()) x += "    <creator type=\"performer\">" + escaped(score.performer) + "</creator>\n";
  x += "    <encoding><software>maqamkeys</software></encoding>\n";
  x += "    <miscellaneous><miscellaneous-field name=\"maqam\">" + escaped(score.maqam) +
       "</miscellaneous-field></miscellaneous>\n";
  x += "  </identification>\n";
  x += "  <part-list>\n";
  for (size_t i = 0; i < score.parts.size(); ++i) {
    const ScorePart& p = score.parts[i];
    // The part elements further down use the same P1, P2 ids, which is how a reader matches them
    // to this list.
    const std::string id = "P" + std::to_string(i + 1);
    x += "    <score-part id=\"" + id + "\">\n      <part-name>" + escaped(p.instrument) + "</part-name>\n";
    x += "      <score-instrument id=\"" + id + "-I1\"><instrument-name>" + escaped(p.instrument) +
         "</instrument-name></score-instrument>\n";
    // MusicXML counts channels and programs from 1, so a gm_program of 0 is written as 1 and 127
    // as 128.
    x += "      <midi-instrument id=\"" + id + "-I1\"><midi-channel>" + std::to_string(i + 1) +
         "</midi-channel><midi-program>" + std::to_string(p.gm_program + 1) + "</midi-program></midi-instrument>\n";
    x += "    </score-part>\n";
  }
  x += "  </part-list>\n";
  for (size_t i = 0; i < score.parts.size(); ++i) {
    const ScorePart& p = score.parts[i];
    x += "  <part id=\"P" + std::to_string(i + 1) + "\">\n";
    for (size_t b = 0; b < p.bars.size(); ++b) {
      x += "    <measure number=\"" + std::to_string(b + 1) + "\">\n";
      // Divisions, key, time and clef stay in force until changed, so the first bar alone states
      // them.
      if (b == 0) {
        x += "      <attributes>\n        <divisions>" + std::to_string(kDivisionsPerQuarter) +
             "</divisions>\n        <key><fifths>0</fifths></key>\n"
             "        <time><beats>4</beats><beat-type>4</beat-type></time>\n";
        x += p.bass_clef ? "        <clef><sign>F</sign><line>4</line></clef>\n"
                         : "        <clef><sign>G</sign><line>2</line></clef>\n";
        x += "      </attributes>\n";
        // Tempo and maqam hold for the whole score, so only the first part carries them.
        if (i == 0) {
          x += "      <direction placement=\"above\">\n        <direction-type><metronome><beat-unit>quarter"
               "</beat-unit><per-minute>" + number(score.bpm) + "</per-minute></metronome></direction-type>\n";
          x += "        <sound tempo=\"" + number(score.bpm) + "\"/>\n      </direction>\n";
          if (!score.maqam.empty() && score.maqam != "none")
            x += "      <direction placement=\"above\">\n        <direction-type><words>" + escaped(score.maqam) +
                 "</words></direction-type>\n      </direction>\n";
        }
      }
      // Starts empty in each bar, as an accidental does not reach past the bar line.
      std::set<std::pair<char, int>> altered;
      for (const ScoreEvent& e : p.bars[b]) {
        if (e.keys.empty()) {
          const char* type = "16th";
          int dots = 0;
          x += "      <note>\n";
          // A whole-bar rest is written without a note type, as its length is that of the bar.
          if (e.whole_bar_rest) {
            x += "        <rest measure=\"yes\"/>\n        <duration>" + std::to_string(e.duration) +
                 "</duration>\n        <voice>1</voice>\n";
          } else {
            note_type(e.duration, type, dots);
            x += "        <rest/>\n        <duration>" + std::to_string(e.duration) +
                 "</duration>\n        <voice>1</voice>\n        <type>" + type + "</type>\n";
            for (int d = 0; d < dots; ++d) x += "        <dot/>\n";
          }
          x += "      </note>\n";
          continue;
        }
        // The first key stands as a plain note and the others join it as chord notes. They all
        // share the event's duration and ties.
        for (size_t n = 0; n < e.keys.size(); ++n) note_xml(x, e, e.keys[n], n > 0, score, altered);
      }
      x += "    </measure>\n";
    }
    x += "  </part>\n";
  }
  x += "</score-partwise>\n";
  return x;
}

}  // namespace mk
