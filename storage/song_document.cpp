/*
 * Turns an INI document into checked values: numbers that are not finite get a fallback, and
 * values bound for an int are limited before the cast. song_row_count limits the rows, song_cells
 * uses such a limit to filter the keys that parse_keis_key accepts, and summarize_song builds its
 * totals from the cells left. Nothing is kept between calls.
 */
#include "storage/song_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mk {

bool is_song_document(const IniDocument& doc) { return doc.has_section(kSongDocumentSection); }

bool parse_keis_key(std::string_view key, int& k, int& r) {
  size_t dash = key.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= key.size()) return false;
  // Each number has to use up its whole part, so "3x-4" fails. "3--4" passes with r = -4, so the
  // caller has to test for negatives; k and r may have been written even when the result is false.
  auto a = std::from_chars(key.data(), key.data() + dash, k);
  if (a.ec != std::errc() || a.ptr != key.data() + dash) return false;
  auto b = std::from_chars(key.data() + dash + 1, key.data() + key.size(), r);
  return b.ec == std::errc() && b.ptr == key.data() + key.size();
}

int song_row_count(double v, int fallback) {
  if (!std::isfinite(v)) return fallback;
  // Clamping in double comes before the cast, as converting a double outside int's range is
  // undefined; 2.9 gives 2 and -5 gives 0.
  return static_cast<int>(std::clamp(std::floor(v), 0.0, static_cast<double>(kMaxSongRows)));
}

std::vector<SongCell> song_cells(const IniDocument& doc, int rows) {
  std::vector<SongCell> out;
  for (const auto& sec : doc.sections()) {
    if (sec.name != "Keis") continue;
    for (const auto& [key, text] : sec.keys) {
      int k = 0, r = 0;
      if (!parse_keis_key(key, k, r) || k < 0 || k >= kSongKeys || r < 0 || r >= rows) continue;
      double v = parse_number(text).value_or(0);
      if (!std::isfinite(v) || v < 0) v = 0;
      out.push_back({r, k, v});
    }
  }
  return out;
}

std::vector<std::string> split_load(std::string_view separator, std::string_view text, bool drop_empty) {
  std::vector<std::string> out;
  if (separator.empty()) return {"0", "0"};
  std::string t(text);
  size_t count = 0;
  for (size_t at = t.find(separator); at != std::string::npos; at = t.find(separator, at + separator.size()))
    ++count;
  if (count == 0) {
    t = "0" + std::string(separator) + "0";
    count = 1;
  }
  // The added separator closes the last part, so the loop can cut count + 1 pieces: "a+b" becomes
  // "a+b+" and yields "a" and "b".
  t += separator;
  for (size_t i = 0; i < count + 1; ++i) {
    size_t at = t.find(separator);
    if (at == std::string::npos) break;
    std::string part = t.substr(0, at);
    t.erase(0, at + separator.size());
    if (!part.empty() || !drop_empty) out.push_back(std::move(part));
  }
  return out;
}

SongSummary summarize_song(const IniDocument& doc) {
  SongSummary s;
  s.title = doc.read_string("Prefs", "Music Name", "");
  s.performer = doc.read_string("Prefs", "Musicer Name", "");
  s.mail = doc.read_string("Prefs", "Musicer Mail", "");
  s.country = doc.read_string("Prefs", "Music country", "0");
  s.maqam = doc.read_string("Tool", "Music Mkam", "");
  s.instruments = doc.read_string("Tool", "Music InstroName", "");
  s.date = doc.read_string("Prefs", "Music Date", "");
  double presses = doc.read_real("Prefs", "Music Keis", 0);
  s.presses = std::isfinite(presses) ? static_cast<int>(std::clamp(presses, 0.0, 1e9)) : 0;
  double seconds = doc.read_real("Prefs", "Music Time", 0);
  s.seconds = std::isfinite(seconds) ? seconds : 0;
  double rhythm = doc.read_real("ekaaa", "name", -1);
  s.rhythm = std::isfinite(rhythm) && std::fabs(rhythm) < 1e9 ? static_cast<int>(rhythm) : -1;
  int highest = -1;
  for (const SongCell& c : song_cells(doc, song_row_count(doc.read_real("Prefs", "Music Row", 0), 0))) {
    if (c.ms == 0) continue;
    ++s.cells;
    highest = std::max(highest, c.row);
    s.last_ms = std::max(s.last_ms, c.ms);
  }
  // For a song without nonzero cells highest is still -1, which gives 0 rows.
  s.rows = highest + 1;
  for (int k = 0; k < kSongKeys; ++k)
    if (doc.read_real("Tone", "Key" + std::to_string(k) + "Tone", 1) != 1) ++s.lowered_keys;
  return s;
}

}  // namespace mk
