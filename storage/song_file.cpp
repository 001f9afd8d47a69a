#include "storage/song_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "instruments/voices.h"
#include "performance/grid.h"
#include "platform/ini.h"
#include "rhythm/rhythm_catalogue.h"
#include "storage/song_intonation.h"
#include "text/arabic_shaping.h"
#include "tuning/tuning.h"

namespace mk {

namespace {

// The files the app keeps in its storage under a name of their own; a song
// of that name would overwrite one of them.
constexpr std::array<const char*, 12> kAppFiles = {
    "Playlist",  "Playlist0", "PlaylistShareArb0", "PlaylistShareArb1", "quvi2",  "quvilike",
    "quvilike1", "presslike", "presslike1",        "lastmm",            "upload", "pathios"};

bool same_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string keis_key(int k, int r) { return std::to_string(k) + "-" + std::to_string(r); }
std::string tone_key(int k) { return "Key" + std::to_string(k) + "Tone"; }

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

bool is_current_format(Storage& storage, const std::string& path) {
  IniFile f(storage, path);
  return f.has_section(kSongDocumentSection);
}

// Steps shared by LoadNew and LoadNew1; `trim_rows` is LoadNew1's MaxRow rule.
void read_document(App& app, const std::string& path, bool trim_rows) {
  grid_clear(app);  // cursors to 0, rows 0 .. MaxRow-1 with the old MaxRow
  // Rows past the old MaxRow (left by a library song's shorter MaxRow) are
  // cleared too, so that no cell of an earlier song plays in this one.
  for (auto& row : app.PlayArray) row.fill(0);
  IniFile f(app.storage(), path);

  std::string instro = f.read_string("Tool", "Music InstroName", app.snd);
  if (instro.find('+') != std::string::npos) {
    auto parts = split_load("+", instro, false);
    app.snd = parts[0];
    app.nagmteen = parts.size() > 1 ? parts[1] : "";
  } else {
    app.snd = instro;
    app.nagmteen = "";
  }
  give_intrument(app);
  give_intrument1(app);

  app.mkam = f.read_string("Tool", "Music Mkam", app.mkam);
  app.MaxRow = song_row_count(f.read_real("Prefs", "Music Row", app.MaxRow), app.MaxRow);
  app.counttime = static_cast<int>(
      std::clamp(finite_or(f.read_real("Prefs", "Music Keis", app.counttime), app.counttime), 0.0, 1e9));
  app.music_time = finite_or(f.read_real("Prefs", "Music Time", app.music_time), app.music_time);
  app.select = f.read_string("Prefs", "Music Name", adjust_arabic_text(std::string_view(app.select)));
  app.dateforshare = f.read_string("Prefs", "Music Date", music_date(app.pf.clock.date()));

  app.sadaa = finite_or(f.read_real("ekaaa", "sadaa", 1), 1);
  double rhythm = f.read_real("ekaaa", "name", -1);
  app.ekaaa = std::isfinite(rhythm) && std::fabs(rhythm) < 1e9 ? static_cast<int>(rhythm) : -1;
  app.E_vol = finite_or(f.read_real("ekaaa", "E_vol", 100), 100);
  app.S_vol = finite_or(f.read_real("ekaaa", "S_vol", 1), 1);
  app.ES_vol = finite_or(f.read_real("ekaaa", "ES_vol", 1), 1);
  app.stekaaa = finite_or(f.read_real("ekaaa", "st", 0), 0);
  // The song's own offset, also when it has none (0): an offset kept from
  // the song before must not start this song's rhythm.
  app.eqaafix = app.stekaaa;

  // Cells: every "k-r" key of Keis with k in 0..24 and r below MaxRow. The
  // grid has at least MaxRow rows, as after a recording.
  if (app.MaxRow > 0) grid_ensure_row(app, app.MaxRow - 1);
  int highest = -1;
  for (const SongCell& c : song_cells(f.doc(), app.MaxRow)) {
    app.PlayArray[static_cast<size_t>(c.row)][static_cast<size_t>(c.key)] = c.ms;
    if (c.ms != 0) highest = std::max(highest, c.row);
  }
  if (trim_rows) app.MaxRow = highest + 1 > 0 ? highest + 1 : 1;

  read_song_intonation(app, f);  // before the keys take their pitch
  for (int k = 0; k < kKeys; ++k) {
    if (f.read_real("Tone", tone_key(k), 1) == 1)
      OldToNewTone2(app, k);
    else
      OldToNewTone1(app, k);
  }
}

}  // namespace

std::string song_name_problem(std::string_view name) {
  if (name.find_first_not_of(" \t") == std::string_view::npos) return "empty";
  if (name == "." || name == "..") return "dot";
  if (name.size() > kMaxSongNameBytes) return "too long";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "separator";
    if (c < 0x20 || c == 0x7F) return "control character";
  }
  // C1 control characters (U+0080..U+009F) are C2 80 .. C2 9F in UTF-8.
  for (size_t i = 0; i + 1 < name.size(); ++i)
    if (static_cast<unsigned char>(name[i]) == 0xC2 && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) <= 0x9F)
      return "control character";
  if (is_app_file_name(name)) return "app file";
  return "";
}

bool is_app_file_name(std::string_view name) {
  for (const char* own : kAppFiles)
    if (same_ascii_nocase(name, own)) return true;
  return false;
}

bool song_name_ok(std::string_view name) { return song_name_problem(name).empty(); }

std::string music_date(const DateTime& d) {
  return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year) + ".";
}

bool write_song(App& app) {
  IniFile f(app.storage(), app.Name + ".ini");
  // The file describes the new song only: nothing of an older song of the
  // same name is kept.
  f.doc() = IniDocument{};

  int rows = std::min(app.MaxRow, kMaxSongRows);
  for (int k = kKeys - 1; k >= 0; --k)
    for (int r = rows - 1; r >= 0; --r) {
      double v = grid_cell(app, r, k);
      if (v != 0) f.write_real("Keis", keis_key(k, r), v);
    }
  for (int k = 0; k < kKeys; ++k)
    if (app.keytone[k] != 1) f.write_real("Tone", tone_key(k), app.keytone[k]);
  write_song_intonation(app, f);

  f.write_string("Tool", "Music Ekaa", rhythm_resource_name(app.ekaaa));
  f.write_string("Tool", "Music Mkam", app.mkam);
  f.write_string("Tool", "Music InstroName", app.nagmteen.empty() ? app.snd : app.snd + "+" + app.nagmteen);

  f.write_real("ekaaa", "sadaa", app.sadaa);
  f.write_real("ekaaa", "name", app.ekaaa);
  f.write_real("ekaaa", "E_vol", app.E_vol);
  f.write_real("ekaaa", "S_vol", app.S_vol);
  f.write_real("ekaaa", "ES_vol", app.ES_vol);
  f.write_real("ekaaa", "st", app.stekaaa);

  f.write_real("Prefs", "Music Row", app.MaxRow);
  f.write_real("Prefs", "Music Keis", app.counttime);
  f.write_real("Prefs", "Music Time", app.music_time);
  f.write_string("Prefs", "Music Date", music_date(app.pf.clock.date()));
  f.write_string("Prefs", "Music Name", adjust_arabic_text(std::string_view(app.select)));

  f.write_string(kSongDocumentSection, "Version", "v2.0");
  if (!f.close()) return false;
  app.open_song = app.Name + ".ini";
  return true;
}

void load(App& app) {
  app.Name = app.select;
  if (!song_name_ok(app.Name)) return;  // not a file of the storage folder
  std::string path = app.Name + ".ini";
  if (!app.storage().exists(path)) return;
  app.open_song = path;
  if (is_current_format(app.storage(), path)) {
    LoadNew(app);
    app.select = adjust_arabic_text(std::string_view(app.select));
  } else {
    load_legacy(app, path);
  }
}

void loadARB(App& app) {
  if (!song_name_ok(app.Name)) return;
  std::string path =
      std::string(app.pageonline == 0 ? "shareFile0" : "shareFile1") + "/arb/" + app.Name + ".ini";
  if (!app.storage().exists(path)) return;
  app.open_song = path;
  if (is_current_format(app.storage(), path)) {
    LoadNew1(app, path);
    app.select = adjust_arabic_text(std::string_view(app.select));
  } else {
    load_legacy(app, path);
  }
}

void LoadNew(App& app) { read_document(app, app.Name + ".ini", false); }

void LoadNew1(App& app, const std::string& path) { read_document(app, path, true); }

void OldToNewTone1(App& app, int k) {
  if (k < 0 || k >= kKeys) return;
  lower_key(app, k);
}

void OldToNewTone2(App& app, int k) {
  if (k < 0 || k >= kKeys) return;
  raise_key(app, k);
}

}  // namespace mk
