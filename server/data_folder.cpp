/*
 * Moves library files from a data folder into the database. It first deletes leftover temporary
 * files, then lists in one read the rows of songs, uploads, sheets and texts that have no entry in
 * the files table, and last stores each listed file in a transaction of its own. A later run finds
 * only what is still lacking, so it can be repeated.
 */
#include "server/data_folder.h"

#include <ostream>
#include <set>

#include "platform/storage.h"
#include "server/library.h"
#include "server/library_store.h"

namespace mk::server {

namespace fs = std::filesystem;

namespace {

// A NULL column arrives as an empty string, which stoll would reject by throwing.
std::int64_t num(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

}  // namespace

// Matches ".tmp" anywhere in the name, since more follows it, as in "5.ini.tmp77-1".
bool is_temporary_file(const std::string& name) { return name.find(".tmp") != std::string::npos; }

void adopt_data_folder(Database& db, const fs::path& root, std::ostream& log) {
  std::error_code ec;
  // The empty entry stands for the root folder itself; subfolders that do not exist are skipped.
  for (const char* sub : {"", "uploads", "songs", "sheets/0", "sheets/1", "texts"}) {
    fs::path dir = root / sub;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      std::string name = e.path().filename().string();
      if (e.is_regular_file(ec) && is_temporary_file(name) && fs::remove(e.path(), ec))
        log << "removed the temporary file " << e.path().string() << "\n";
    }
  }
  // Each row whose file is not in the database, with the file it had in the
  // folder: (file name in the database, path in the folder, cap).
  struct Wanted {
    std::string name;
    fs::path path;
    std::uintmax_t cap;
  };
  std::vector<Wanted> wanted;
  db.read([&](Sql& sql) {
    // Starts the list afresh should the work be run more than once.
    wanted.clear();
    std::set<std::string> have;
    for (auto& r : sql.query("SELECT name FROM files")) have.insert(std::move(r[0]));
    auto missing = [&](const std::string& name) { return have.count(name) == 0; };
    for (const auto& r : sql.query("SELECT number FROM songs")) {
      int n = static_cast<int>(num(r[0]));
      if (missing(song_file(n))) wanted.push_back({song_file(n), root / "songs" / (r[0] + ".ini"), kMaxSongFileBytes});
    }
    for (const auto& r : sql.query("SELECT id FROM uploads")) {
      auto id = num(r[0]);
      if (missing(upload_file(id))) wanted.push_back({upload_file(id), root / "uploads" / (r[0] + ".ini"), kMaxSongFileBytes});
    }
    for (const auto& r : sql.query("SELECT page, song FROM sheets")) {
      int page = static_cast<int>(num(r[0])), song = static_cast<int>(num(r[1]));
      // Page 1, song 7 is looked for at "sheets/1/7.jpg" under the root.
      if (missing(sheet_file(page, song)))
        wanted.push_back({sheet_file(page, song), root / "sheets" / r[0] / (r[1] + ".jpg"), kMaxSheetBytes});
    }
    for (const auto& r : sql.query("SELECT song FROM texts")) {
      int song = static_cast<int>(num(r[0]));
      if (missing(text_file(song))) wanted.push_back({text_file(song), root / "texts" / (r[0] + ".txt"), kMaxTextBytes});
    }
  });
  if (wanted.empty()) return;
  int taken = 0;
  for (const auto& w : wanted) {
    auto bytes = mk::read_file(w.path, w.cap);
    if (!bytes) {
      // A file that cannot be read does not stop the others; its row still lacks an entry, so the
      // next run tries it again.
      log << "no file " << w.path.string() << " for " << w.name << "\n";
      continue;
    }
    db.transaction([&](Sql& sql) {
      // Asked again inside the writing transaction, because another process may have stored the
      // file since the list was made; an entry already there is kept.
      if (sql.query("SELECT name FROM files WHERE name = $1", {w.name}).empty())
        sql.query("INSERT INTO files (name, bytes) VALUES ($1, $2)", {w.name, SqlBlob{*bytes}});
    });
    ++taken;
  }
  log << taken << " files of " << root.string() << " taken into the database\n";
}

}  // namespace mk::server
