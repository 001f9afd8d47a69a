#include "server/publication.h"

#include <stdexcept>

#include "platform/net.h"
#include "server/collection_zip.h"
#include "server/library_store.h"
#include "server/rate_limit.h"
#include "server/song_check.h"

namespace mk::server {

namespace {

std::int64_t num(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

// The published songs' files in number order; throws when one is missing
// or the numbers have a gap (the app reads songs 1, 2 ... to the first gap).
std::vector<std::string> published_files(Sql& sql) {
  std::vector<std::string> files;
  auto numbers = sql.query("SELECT number FROM songs ORDER BY number");
  auto rows = sql.query(
      "SELECT songs.number, files.bytes FROM songs JOIN files ON files.name = 'song/' || CAST(songs.number AS TEXT) "
      "ORDER BY songs.number");
  if (rows.size() != numbers.size())
    throw std::runtime_error(std::to_string(numbers.size() - rows.size()) + " published songs have no file");
  for (size_t i = 0; i < rows.size(); ++i) {
    if (num(rows[i][0]) != static_cast<std::int64_t>(i + 1))
      throw std::runtime_error("published song " + std::to_string(i + 1) + " is missing");
    files.push_back(std::move(rows[i][1]));
  }
  return files;
}

// Locks the publication counter until the transaction ends: publications
// (in other processes too) take turns, each building on the last.
std::int64_t lock_publication(Sql& sql) {
  return num(sql.query("UPDATE counters SET value = value WHERE name = 'song' RETURNING value")[0][0]);
}

std::int64_t next_stamp(Sql& sql) {
  // The time of the change in milliseconds, and always more than the last
  // stamp, so that two changes within one millisecond still differ.
  return num(sql.query("UPDATE counters SET value = CASE WHEN value + 1 > $1 THEN value + 1 ELSE $1 END "
                       "WHERE name = 'stamp' RETURNING value",
                       {wall_ms()})[0][0]);
}

// Builds the collection of the published songs and makes it the
// published one, with a new stamp when `new_stamp`.
void write_collection(Database& db, Sql& sql, bool new_stamp) {
  std::vector<std::string> files = published_files(sql);
  std::string zip = build_collection_zip(files);
  if (zip.size() > static_cast<size_t>(kMaxCollectionBytes))
    throw std::runtime_error("the collection would be larger than the app takes (" +
                             std::to_string(kMaxCollectionBytes) + " bytes)");
  std::int64_t stamp = new_stamp ? next_stamp(sql)
                                 : num(sql.query("SELECT value FROM counters WHERE name = 'stamp'")[0][0]);
  sql.query("DELETE FROM collection");
  sql.query("INSERT INTO collection (id, stamp, songs, bytes) VALUES (1, $1, $2, $3)",
            {stamp, static_cast<std::int64_t>(files.size()), SqlBlob{std::move(zip)}});
  db.notify(sql, kCollectionChannel);
}

int add_song(Sql& sql, std::int64_t upload_id, const std::string& title, const std::string& bytes) {
  int number = static_cast<int>(
      num(sql.query("UPDATE counters SET value = value + 1 WHERE name = 'song' RETURNING value")[0][0]));
  sql.query("INSERT INTO songs (number, upload_id, title, published_at) VALUES ($1, $2, $3, $4)",
            {std::int64_t{number}, upload_id, title, wall_ms() / 1000});
  sql.query("DELETE FROM files WHERE name = $1", {song_file(number)});
  sql.query("INSERT INTO files (name, bytes) VALUES ($1, $2)", {song_file(number), SqlBlob{bytes}});
  return number;
}

}  // namespace

std::optional<int> publish_upload(Database& db, std::int64_t upload_id) {
  std::optional<int> number;
  db.transaction([&](Sql& sql) {
    number.reset();
    lock_publication(sql);
    auto rows = sql.query(
        "UPDATE uploads SET status = 'approved' WHERE id = $1 AND status = 'pending' RETURNING title", {upload_id});
    if (rows.empty()) return;
    auto file = sql.query("SELECT bytes FROM files WHERE name = $1", {upload_file(upload_id)});
    if (file.empty()) throw std::runtime_error("the file of upload " + std::to_string(upload_id) + " is missing");
    number = add_song(sql, upload_id, rows[0][0], published_copy(file[0][0]));
    sql.query("UPDATE uploads SET song = $1 WHERE id = $2", {std::int64_t{*number}, upload_id});
    write_collection(db, sql, true);
  });
  return number;
}

void publish_imported(Database& db, const std::vector<std::pair<std::string, std::string>>& songs) {
  db.transaction([&](Sql& sql) {
    lock_publication(sql);
    for (const auto& [title, bytes] : songs) add_song(sql, 0, title, bytes);
    write_collection(db, sql, true);
  });
}

bool check_collection(Database& db) {
  bool rebuilt = false;
  db.transaction([&](Sql& sql) {
    rebuilt = false;
    std::int64_t songs = lock_publication(sql);
    auto stamp = num(sql.query("SELECT value FROM counters WHERE name = 'stamp'")[0][0]);
    auto rows = sql.query("SELECT stamp, songs, bytes FROM collection WHERE id = 1");
    if (!rows.empty() && num(rows[0][0]) == stamp && num(rows[0][1]) == songs &&
        collection_matches(rows[0][2], published_files(sql)))
      return;
    write_collection(db, sql, songs > 0);
    rebuilt = true;
  });
  return rebuilt;
}

}  // namespace mk::server
