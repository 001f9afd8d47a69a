/*
 * Builds the song lists of the two library pages and joins like counts to them. LoadPlaylistShare
 * scans the numbered song files into one list file per page; refreshgrid reads that list, the like
 * files and the sheet folder into filtered, sorted rows. store_like_counts turns a reply into the
 * like-count file, after which update_grid_counts refreshes rows already shown. List keys count
 * from 0 while song numbers count from 1.
 */
#include "library/catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "platform/ini.h"
#include "storage/song_file.h"
#include "text/arabic_shaping.h"

namespace mk {

namespace {

// A song file with this section is read by keys; one without it is read line by line.
constexpr const char* kSongFormatSection = "Piano_2.0";

std::string notat_folder(int page) { return page == 0 ? "notat0" : "notat1"; }

std::string idx(const char* prefix, int i) { return prefix + std::to_string(i); }

// A count or a class read from a file: whole, finite and within int.
int whole(double v, int fallback) {
  // The range is tested before the cast, because converting a double that does not fit an int is
  // undefined. A fraction is cut off: 2.7 gives 2.
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return fallback;
  return static_cast<int>(v);
}

// A piece of a like-count reply that is a plain song number or count.
bool plain_number(std::string_view s, long long& out) {
  // Twelve characters always fit a long long. A minus sign still parses, so the callers test for
  // negative values; "12a" fails because the parse stops before the end.
  if (s.empty() || s.size() > 12) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

int maqam_class(std::string_view text) {
  // The first class found anywhere in the text wins, so a text naming two classes gets the one
  // earlier in kMaqamClasses.
  for (size_t c = 0; c < kMaqamClasses.size(); ++c)
    if (text.find(kMaqamClasses[c]) != std::string_view::npos) return static_cast<int>(c);
  return kOtherMaqamClass;
}

// In these path helpers page 0 is the first page and any other value means the second.
std::string song_folder(int page) { return page == 0 ? "shareFile0/arb" : "shareFile1/arb"; }
std::string song_file(int page, int n) { return song_folder(page) + "/" + std::to_string(n) + ".ini"; }
std::string list_file(int page) { return page == 0 ? "PlaylistShareArb0.ini" : "PlaylistShareArb1.ini"; }
std::string like_count_file(int page) { return page == 0 ? "quvilike.ini" : "quvilike1.ini"; }
std::string like_press_file(int page) { return page == 0 ? "presslike.ini" : "presslike1.ini"; }
std::string notat_file(int page, int n) {
  return notat_folder(page) + "/" + std::to_string(n) + ".jpg";
}

// A missing or unusable count gives 0, and a larger one is cut to kMaxLibrarySongs.
int list_count(App& app, int page) {
  IniFile f(app.storage(), list_file(page));
  return std::clamp(whole(f.read_real("tt", "maxmax0", 0), 0), 0, kMaxLibrarySongs);
}

void LoadPlaylistShare(App& app, int page) {
  struct Entry {
    std::string title, performer, country;
    int maqam = kOtherMaqamClass;
  };
  std::vector<Entry> songs;
  // Songs are numbered without gaps: with files 1, 2 and 4 present the scan ends at 3 and the list
  // holds two songs.
  for (int n = 1; n <= kMaxLibrarySongs; ++n) {
    std::string path = song_file(page, n);
    Entry e;
    IniFile doc(app.storage(), path);
    if (doc.has_section(kSongFormatSection)) {
      e.title = doc.read_string("Prefs", "Music Name", "");
      e.performer = doc.read_string("Prefs", "Musicer Name", "");
      e.country = doc.read_string("Prefs", "Music country", "0");
      e.maqam = maqam_class(doc.read_string("Tool", "Music Mkam", ""));
    } else {
      auto lines = app.storage().read_lines(path);
      // A missing file has no section either, so it arrives here and ends the scan.
      if (!lines) break;
      auto line = [&](size_t i) { return i < lines->size() ? (*lines)[i] : std::string(); };
      // The first line holds performer and country: "A__3" gives performer "A" and country "3",
      // while "A" alone gives country "0".
      auto parts = split_load("__", line(0), false);
      e.performer = parts.empty() ? "" : parts[0];
      e.country = parts.size() > 1 ? parts[1] : "0";
      e.title = line(1);
      e.maqam = maqam_class(line(2));
    }
    songs.push_back(std::move(e));
  }

  LetterTableCache cache;
  IniFile list(app.storage(), list_file(page));
  for (size_t i = 0; i < songs.size(); ++i) {
    int k = static_cast<int>(i);
    list.write_string("tt", idx("t0_", k), adjust_arabic_text1(cache, std::string_view(songs[i].title)));
    list.write_string("tt", idx("t1_", k), adjust_arabic_text1(cache, std::string_view(songs[i].performer)));
    list.write_string("tt", idx("t2_", k), songs[i].country);
    list.write_real("tt", idx("t3_", k), songs[i].maqam);
  }
  // Entries left over from a longer earlier list do no harm, since readers stop at this count.
  list.write_real("tt", "maxmax0", static_cast<double>(songs.size()));
  if (!list.close()) app.rt.log("List file not written: " + app.storage().last_error());
}

LabGrid refreshgrid(App& app, std::string_view search) {
  const int page = app.pageonline == 0 ? 0 : 1;
  const int f = page == 0 ? app.tas0 : app.tas1;
  IniFile list(app.storage(), list_file(page));
  IniFile press(app.storage(), like_press_file(page));
  IniFile likes(app.storage(), like_count_file(page));
  int n = std::clamp(whole(list.read_real("tt", "maxmax0", 0), 0), 0, kMaxLibrarySongs);

  // The sheets downloaded so far, from one look at the folder: a list of
  // 100,000 songs costs no 100,000 file look-ups.
  const std::string sheet_folder = notat_folder(page);
  std::unordered_set<std::string> sheets;
  // Names are stored with their folder, as "notat0/12.jpg", to match what notat_file gives below.
  for (auto& name : app.storage().list(sheet_folder)) sheets.insert(sheet_folder + "/" + name);

  LabGrid grid;
  for (int i = 0; i < n; ++i) {
    // The filter value means a country here, with 0 letting every song through. In the other
    // branch it is a maqam class, and 0 is then the first class rather than all songs.
    if (app.TasCountry == 1) {
      if (f != 0 && f != whole(list.read_real("tt", idx("t2_", i), 0), 0)) continue;
    } else {
      if (f != whole(list.read_real("tt", idx("t3_", i), kOtherMaqamClass), kOtherMaqamClass)) continue;
    }
    std::string title = list.read_string("tt", idx("t0_", i), "");
    // LoadPlaylistShare stored the titles already shaped, so the search text is compared byte for
    // byte with the shaped form.
    if (!search.empty() && title.find(search) == std::string::npos) continue;
    LabRow r;
    r.number = i + 1;
    r.title = std::move(title);
    r.performer = list.read_string("tt", idx("t1_", i), "");
    r.liked = whole(press.read_real("pp", idx("l", r.number), 0), 0);
    r.likes = whole(likes.read_real("qq", idx("n", r.number), 0), 0);
    // A sheet already in the folder gives 2 and outranks the reply's mark of 1; 0 means neither.
    r.notat = sheets.count(notat_file(page, r.number)) != 0
                  ? 2
                  : whole(likes.read_real("qq", idx("not", r.number), 0), 0);
    grid.push_back(std::move(r));
  }
  sort_grid(grid, app.labsel);
  return grid;
}

// The sort is stable, so songs with equal likes keep the order they came in; from refreshgrid that
// is by song number.
void sort_grid(LabGrid& grid, int labsel) {
  if (labsel == 1)
    std::stable_sort(grid.begin(), grid.end(), [](const LabRow& a, const LabRow& b) { return a.likes > b.likes; });
  else
    std::stable_sort(grid.begin(), grid.end(), [](const LabRow& a, const LabRow& b) { return a.number < b.number; });
}

std::string like_count_form(App& app) {
  const int page = app.pageonline == 0 ? 0 : 1;
  // The access value is encoded because a raw "&" or "=" in it would break up the form's fields.
  return "hash=" + url_encode(app.pf.deployment.access_value) + "&limit=" + std::to_string(list_count(app, page)) +
         "&onlinee=" + std::to_string(page);
}

// A false result leaves the file and out untouched. True means the reply was parsed, even when
// writing the file failed, so the caller can still show the counts from out.
bool store_like_counts(App& app, std::string body, LikeCounts* out) {
  // The network caps the reply already; a body from elsewhere is held to it too.
  if (static_cast<std::int64_t>(body.size()) > kMaxLikeCountReplyBytes) {
    app.rt.log("Like counts refused: the reply is over " + std::to_string(kMaxLikeCountReplyBytes) + " bytes");
    return false;
  }
  // Line breaks go first, so that an error word followed by one is still recognised.
  body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
  if (body.empty() || body == "IOException") return false;
  // The part before "__" holds likes by position, the part after it song numbers with a sheet:
  // "5,12__3,8" gives n1=5, n2=12, not3=1 and not8=1.
  auto parts = split_load("__", body, true);
  std::vector<std::string> counts = split_load(",", parts.empty() ? "" : parts[0], true);
  std::vector<std::string> sheets;
  if (parts.size() > 1) sheets = split_load(",", parts[1], true);

  // The reply is outside input: a count that is not a plain whole number
  // counts 0, a sheet entry that is not a plain song number is skipped, so
  // no key name or value comes from the reply unchecked. The file is the
  // one section "qq" written as text directly: keys n1, n2 ... in order,
  // then each sheet's key once, in the order of the reply.
  LikeCounts likes;
  // One element more than the song limit, so that a song number is used as the index directly.
  likes.sheet.assign(static_cast<size_t>(kMaxLibrarySongs) + 1, false);
  std::string text;
  auto line = [&text](std::string_view key, long long value) {
    if (text.empty()) text = "[qq]\n";
    text += key;
    text += '=';
    text += std::to_string(value);
    text += '\n';
  };
  for (const auto& piece : counts) {
    if (static_cast<int>(likes.counts.size()) >= kMaxLibrarySongs) break;
    long long v = 0;
    // A bad piece becomes 0 instead of being dropped, because its place is the song number:
    // "5,x,7" must still give song 3 its 7.
    if (!plain_number(piece, v) || v < 0) v = 0;
    // The cap equals the largest value whole() accepts, so a stored count is not turned into 0
    // when read back.
    v = std::min<long long>(v, 1000000000);
    likes.counts.push_back(static_cast<int>(v));
    line(idx("n", static_cast<int>(likes.counts.size())), v);
  }
  int marked = 0;
  for (const auto& piece : sheets) {
    long long s = 0;
    if (!plain_number(piece, s) || s < 0 || s > kMaxLibrarySongs) continue;
    // Repeated numbers count towards this limit as well, which bounds the work on a long reply.
    if (++marked > kMaxLibrarySongs) break;
    if (likes.sheet[static_cast<size_t>(s)]) continue;
    likes.sheet[static_cast<size_t>(s)] = true;
    line("not" + std::to_string(s), 1);
  }
  // The new file replaces the old one whole; when it cannot be written the
  // list goes on with the counts last written.
  if (!app.storage().write_text(like_count_file(app.pageonline == 0 ? 0 : 1), text))
    app.rt.log("Like counts not written: " + app.storage().last_error());
  if (out) *out = std::move(likes);
  return true;
}

void update_grid_counts(App& app, LabGrid& grid) {
  IniFile likes(app.storage(), like_count_file(app.pageonline == 0 ? 0 : 1));
  for (auto& r : grid) {
    r.likes = whole(likes.read_real("qq", idx("n", r.number), 0), 0);
    // Only 0 is replaced, so a row marked 2 for a downloaded sheet keeps its mark.
    if (r.notat == 0) r.notat = whole(likes.read_real("qq", idx("not", r.number), 0), 0);
  }
}

// Works from the parsed reply without reading the file. A song past the end of the counts gets 0
// likes, and a negative number becomes a huge index that fails both bounds.
void update_grid_counts(const LikeCounts& likes, LabGrid& grid) {
  for (auto& r : grid) {
    const auto k = static_cast<size_t>(r.number);
    r.likes = k >= 1 && k <= likes.counts.size() ? likes.counts[k - 1] : 0;
    if (r.notat == 0) r.notat = k < likes.sheet.size() && likes.sheet[k] ? 1 : 0;
  }
}

}  // namespace mk
