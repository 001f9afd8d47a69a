// The song file's document read on its own, without an app: the format test,
// the grid cells and the rules that every reader of a song file shares. The
// app's readers (storage/song_file.h) put what it gives into the app state;
// the library server checks uploaded songs with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ini.h"

namespace mk {

// The section whose presence marks a document of the current format.
inline constexpr const char* kSongDocumentSection = "Piano_2.0";
// Rows a song may hold; a document that claims more is read up to here, so
// that a damaged file cannot make the grid take all memory.
inline constexpr int kMaxSongRows = 100000;
// Keys of the keyboard that a song's cells and tunings name (0 .. 24).
inline constexpr int kSongKeys = 25;

bool is_song_document(const IniDocument& doc);

// A "Keis" key: "k-r" with both parts plain decimal numbers.
bool parse_keis_key(std::string_view key, int& k, int& r);
// A row count read from a document: whole, 0 .. kMaxSongRows; `fallback` for
// a value that is not finite.
int song_row_count(double v, int fallback);

struct SongCell {
  int row = 0, key = 0;
  double ms = 0;  // 0 for a cell whose text is not a number >= 0
};
// The cells of the "Keis" sections, in the document's order, whose key lies
// in 0 .. 24 and whose row lies below `rows`.
std::vector<SongCell> song_cells(const IniDocument& doc, int rows);

// Splits `text` at `separator`; a text without it gives "0" and "0".
std::vector<std::string> split_load(std::string_view separator, std::string_view text, bool drop_empty);

// What a current-format document says of itself, with the defaults of an app
// that has nothing loaded: for the library server's review of an upload.
struct SongSummary {
  std::string title;        // "Music Name" (display text)
  std::string performer;    // "Musicer Name"
  std::string mail;         // "Musicer Mail"
  std::string country;      // "Music country"
  std::string maqam;        // "Music Mkam"
  std::string instruments;  // "Music InstroName": main, or main "+" second
  std::string date;         // "Music Date"
  int rows = 0;             // rows the cells use: one more than the highest nonzero row
  int presses = 0;          // "Music Keis"
  double seconds = 0;       // "Music Time"
  int cells = 0;            // nonzero cells
  double last_ms = 0;       // the latest cell: the performance's length
  int lowered_keys = 0;     // keys whose "Tone" is not 1
  int rhythm = -1;          // "ekaaa" "name"
};
SongSummary summarize_song(const IniDocument& doc);

}  // namespace mk
