/*
 * Decides whether the bytes of a song from outside are acceptable and hands back the reason for a
 * refusal or the song's summary. check_song_file tests size and plain text first, so that it
 * parses only bounded UTF-8 without NUL bytes, then tests the fields, the row count and the note
 * times. The older layout has its own, looser check, which takes no more than three lines apart.
 */
#include "server/song_check.h"

#include <cmath>

#include "server/codecs.h"

namespace mk::server {

namespace {

bool has_control(std::string_view s) {
  // Unsigned, because as signed chars the bytes of UTF-8 letters would be negative and count as
  // controls.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

SongCheck check_song_file(std::string_view bytes) {
  SongCheck out;
  auto fail = [&](std::string why) {
    out.problem = std::move(why);
    return out;
  };
  if (bytes.empty()) return fail("empty file");
  if (bytes.size() > kMaxSongFileBytes) return fail("song file larger than " + std::to_string(kMaxSongFileBytes) + " bytes");
  if (bytes.find('\0') != std::string_view::npos) return fail("not a text file");
  if (!valid_utf8(bytes)) return fail("not UTF-8 text");
  IniDocument doc = IniDocument::parse(bytes);
  if (!is_song_document(doc)) return fail("not a song file (no [" + std::string(kSongDocumentSection) + "] section)");
  for (const auto& sec : doc.sections())
    for (const auto& [key, value] : sec.keys)
      if (value.size() > kMaxSongFieldBytes || key.size() > kMaxSongFieldBytes || has_control(value))
        return fail("value of " + sec.name + " / " + key.substr(0, 40) + " too long or not plain text");
  // A missing key reads as -1 and fails the range; the test is negated so that NaN fails too,
  // before the row count is used to read the cells.
  double rows = doc.read_real("Prefs", "Music Row", -1);
  if (!(rows >= 1 && rows <= kMaxSongRows)) return fail("Music Row missing or out of range");
  for (const SongCell& c : song_cells(doc, song_row_count(rows, 0)))
    if (!std::isfinite(c.ms) || c.ms > kMaxSongMs)
      return fail("a note past 24 hours (key " + std::to_string(c.key) + ", row " + std::to_string(c.row) + ")");
  // The summary is set before the last two checks, so a refusal by either carries one too: problem
  // decides, not an empty summary.
  out.summary = summarize_song(doc);
  const SongSummary& s = out.summary;
  if (s.cells == 0) return fail("the song has no notes");
  if (!s.country.empty() && !plain_number(s.country, 9)) return fail("Music country is not 0 to 9");
  return out;
}

SongCheck check_legacy_song_file(std::string_view bytes) {
  SongCheck out;
  if (bytes.empty() || bytes.size() > kMaxSongFileBytes) {
    out.problem = "empty or too large";
  } else if (bytes.find('\0') != std::string_view::npos || !valid_utf8(bytes)) {
    out.problem = "not UTF-8 text";
  } else {
    std::vector<std::string> lines;
    size_t at = 0;
    // The note list after the third line is not looked at. A newline that ends the text starts no
    // further line, so two lines with a closing newline stay two and are refused.
    while (at < bytes.size() && lines.size() < 3) {
      size_t end = bytes.find('\n', at);
      if (end == std::string_view::npos) end = bytes.size();
      std::string line(bytes.substr(at, end - at));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      at = end + 1;
    }
    if (lines.size() < 3) {
      out.problem = "not a song file";
    } else {
      auto who = split_load("__", lines[0], false);
      out.summary.performer = who[0];
      out.summary.country = who.size() > 1 ? who[1] : "0";
      out.summary.title = lines[1];
      out.summary.maqam = lines[2];
    }
  }
  return out;
}

std::string published_copy(std::string_view bytes) {
  IniDocument doc = IniDocument::parse(bytes);
  doc.remove_key("Prefs", "Musicer Mail");
  return doc.to_text();
}

}  // namespace mk::server
