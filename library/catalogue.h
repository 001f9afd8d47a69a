// The local side of the two song collections (page 0 built in, page 1
// online): their list files, the like-count files and the list grid the
// library browser shows.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"

namespace mk {

// Maqam classes 0..7 in the order that decides a text holding two names;
// class 8 is any other.
inline constexpr std::array<const char*, 8> kMaqamClasses = {"Ajam", "Nahawend", "Hujaz", "Kurd",
                                                             "Rast", "Baiati",   "Sekah", "Saba"};
inline constexpr int kOtherMaqamClass = 8;
// Most songs a list file or a like-count reply is read for: a damaged file
// or reply cannot make the app take all memory.
inline constexpr int kMaxLibrarySongs = 100000;

// The first class name (in class order) found in `text`; 8 when none is.
int maqam_class(std::string_view text);

std::string song_folder(int page);       // "shareFile0/arb"
std::string song_file(int page, int n);  // "shareFile0/arb/3.ini"
std::string list_file(int page);         // "PlaylistShareArb0.ini"
std::string like_count_file(int page);   // "quvilike.ini" / "quvilike1.ini"
std::string like_press_file(int page);   // "presslike.ini" / "presslike1.ini"
std::string notat_file(int page, int n); // "notat0/3.jpg"
// "maxmax0" of the page's list file: the song count (below 0 reads as 0).
int list_count(App& app, int page);

// Rebuilds the page's list file from its numbered song files.
void LoadPlaylistShare(App& app, int page);

// One row of the list grid.
struct LabRow {
  int number = 0;        // song number
  int likes = 0;         // like count
  int liked = 0;         // 1 when this user liked the song
  std::string title;     // display text
  std::string performer; // display text
  int notat = 0;         // sheet: 0 none, 1 on the server, 2 downloaded
};
using LabGrid = std::vector<LabRow>;

// The grid of the open page for the current class, mode, search (display
// text, "" for none) and sort.
LabGrid refreshgrid(App& app, std::string_view search);
// labsel 1: most likes first (equal counts keep their order); 0: by number.
void sort_grid(LabGrid& grid, int labsel);

// The like-count request's form body for the open page.
std::string like_count_form(App& app);
// The like counts of a reply: counts[k - 1] of song k, and sheet[s] set for
// the songs whose sheet is on the server.
struct LikeCounts {
  std::vector<int> counts;
  std::vector<bool> sheet;
};
// Handles a like-count reply body of the open page: false when the body
// asks for a retry ("" or "IOException" once line feeds are gone, or a body
// over kMaxLikeCountReplyBytes); otherwise the page's like-count file is
// replaced, the counts go to `out` when given, and true is returned. One
// pass over the body and one write: a reply of 100,000 counts is handled
// within a frame.
bool store_like_counts(App& app, std::string body, LikeCounts* out = nullptr);
// Column 1 and (where 0) column 5 of every row from the page's like-count
// file.
void update_grid_counts(App& app, LabGrid& grid);
// The same from the counts of a reply just stored, without reading the file.
void update_grid_counts(const LikeCounts& likes, LabGrid& grid);

}  // namespace mk
