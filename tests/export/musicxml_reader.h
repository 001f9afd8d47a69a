// A small reader of the MusicXML the exporter writes, for the tests: the
// header, the parts and each part's notes with their onsets in divisions
// (chords sharing an onset, tied pieces joined), and a structure check that
// every bar of 4/4 is full.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mk::test {

struct ReadNote {
  char step = 'C';
  double alter = 0;
  int octave = 0;
  int onset = 0;     // divisions from the start
  int duration = 0;  // divisions, tied pieces added
  std::string accidental;
};

struct ReadPart {
  std::string id, name;
  std::vector<ReadNote> notes;
  std::vector<int> bar_lengths;  // divisions of each measure
};

struct ReadScore {
  std::string title, performer, maqam;
  int divisions = 0;
  std::vector<std::string> part_list_ids;
  std::vector<ReadPart> parts;
  std::string problem;  // a structure fault; "" when none
};

namespace xml {

// The text of the first element `tag` inside `s` from `from`; "" when none.
inline std::string element(const std::string& s, const std::string& tag, size_t from = 0, size_t to = std::string::npos) {
  const size_t a = s.find("<" + tag, from);
  if (a == std::string::npos || a >= to) return "";
  const size_t open_end = s.find('>', a);
  if (s[open_end - 1] == '/') return "";
  const size_t b = s.find("</" + tag + ">", open_end);
  if (b == std::string::npos || b > to) return "";
  return s.substr(open_end + 1, b - open_end - 1);
}
inline bool has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }
// The attribute's value in the opening tag at `at`.
inline std::string attribute(const std::string& s, size_t at, const std::string& name) {
  const size_t end = s.find('>', at);
  const size_t a = s.find(name + "=\"", at);
  if (a == std::string::npos || a > end) return "";
  const size_t v = a + name.size() + 2;
  return s.substr(v, s.find('"', v) - v);
}
// Each element `tag` (its inner text) with the offset of its opening tag.
inline std::vector<std::pair<size_t, std::string>> elements(const std::string& s, const std::string& tag) {
  std::vector<std::pair<size_t, std::string>> out;
  size_t at = 0;
  while ((at = s.find("<" + tag, at)) != std::string::npos) {
    const char next = s[at + tag.size() + 1];
    if (next != ' ' && next != '>' && next != '/') {
      ++at;
      continue;
    }
    const size_t open_end = s.find('>', at);
    const size_t close = s.find("</" + tag + ">", open_end);
    out.push_back({at, s.substr(open_end + 1, close - open_end - 1)});
    at = close;
  }
  return out;
}

}  // namespace xml

inline ReadScore read_musicxml(const std::string& s) {
  ReadScore r;
  r.title = xml::element(s, "work-title");
  r.performer = xml::element(s, "creator");
  r.maqam = xml::element(s, "miscellaneous-field");
  r.divisions = std::atoi(xml::element(s, "divisions").c_str());
  for (const auto& [at, inner] : xml::elements(s, "score-part")) r.part_list_ids.push_back(xml::attribute(s, at, "id"));
  size_t list_at = 0;
  for (const auto& [at, inner] : xml::elements(s, "part")) {
    ReadPart p;
    p.id = xml::attribute(s, at, "id");
    list_at = s.find("<score-part id=\"" + p.id + "\"");
    p.name = list_at == std::string::npos ? "" : xml::element(s, "part-name", list_at);
    int time = 0;
    std::map<std::string, size_t> open_ties;  // pitch -> note index
    for (const auto& [m_at, measure] : xml::elements(inner, "measure")) {
      int length = 0, last_onset = time;
      for (const auto& [n_at, note] : xml::elements(measure, "note")) {
        const int duration = std::atoi(xml::element(note, "duration").c_str());
        const bool chord = xml::has(note, "<chord/>");
        const int onset = chord ? last_onset : time;
        if (!chord) {
          last_onset = time;
          time += duration;
          length += duration;
        }
        if (xml::has(note, "<rest")) continue;
        ReadNote n;
        n.step = xml::element(note, "step")[0];
        n.alter = std::atof(xml::element(note, "alter").c_str());
        n.octave = std::atoi(xml::element(note, "octave").c_str());
        n.onset = onset;
        n.duration = duration;
        n.accidental = xml::element(note, "accidental");
        const std::string pitch = xml::element(note, "pitch");
        if (xml::has(note, "<tie type=\"stop\"/>") && open_ties.count(pitch)) {
          p.notes[open_ties[pitch]].duration += duration;
          if (!xml::has(note, "<tie type=\"start\"/>")) open_ties.erase(pitch);
          continue;
        }
        p.notes.push_back(n);
        if (xml::has(note, "<tie type=\"start\"/>")) open_ties[pitch] = p.notes.size() - 1;
      }
      p.bar_lengths.push_back(length);
      if (length != 4 * r.divisions && r.problem.empty())
        r.problem = p.id + " bar " + xml::attribute(inner, m_at, "number") + " holds " + std::to_string(length) +
                    " divisions";
    }
    if (!open_ties.empty() && r.problem.empty()) r.problem = p.id + ": a tie is never closed";
    r.parts.push_back(std::move(p));
  }
  if (r.part_list_ids.size() != r.parts.size() && r.problem.empty()) r.problem = "the part list and the parts differ";
  for (size_t i = 0; i < r.parts.size() && i < r.part_list_ids.size(); ++i)
    if (r.parts[i].id != r.part_list_ids[i] && r.problem.empty()) r.problem = "part " + r.parts[i].id + " is not listed";
  return r;
}

}  // namespace mk::test
