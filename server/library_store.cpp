/*
 * Holds the SQL behind the library's data. Each method hands a function to the database's
 * transaction or read and brings the result out through a captured variable. The database may run
 * that function again after a conflict, so it must set its result afresh and not add to what an
 * earlier run left. File bytes lie in one table under names such as "song/12", while sheets and
 * texts have tables that say which songs have one; a file and its row are written in the same
 * transaction.
 */
#include "server/library_store.h"

#include <algorithm>

namespace mk::server {

namespace {

// Column values arrive as text. A NULL arrives as an empty string in the PostgreSQL database and
// so reads as 0; text that does not start with a number makes stoll throw.
std::int64_t num(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

// The order is a contract: upload_of reads these columns by position, 0 for id to 15 for song, and
// add_upload lists its values in the same order. A new column has to be added in all three places.
constexpr const char* kUploadColumns =
    "id, name, client, received_at, status, title, performer, mail, country, maqam, instruments, seconds, "
    "presses, cells, bytes, song";

Upload upload_of(const SqlRow& r) {
  Upload u;
  u.id = num(r[0]);
  u.name = r[1];
  u.client = r[2];
  u.received_at = num(r[3]);
  u.status = r[4];
  u.title = r[5];
  u.performer = r[6];
  u.mail = r[7];
  u.country = r[8];
  u.maqam = r[9];
  u.instruments = r[10];
  u.seconds = r[11].empty() ? 0 : std::stod(r[11]);
  u.presses = static_cast<int>(num(r[12]));
  u.cells = static_cast<int>(num(r[13]));
  u.bytes = static_cast<int>(num(r[14]));
  u.song = static_cast<int>(num(r[15]));
  return u;
}

// Replaces a file of the same name, if there is one. It runs in the caller's transaction, so the
// delete and the insert take effect together.
void put_file(Sql& sql, const std::string& name, std::string_view bytes) {
  sql.query("DELETE FROM files WHERE name = $1", {name});
  sql.query("INSERT INTO files (name, bytes) VALUES ($1, $2)", {name, SqlBlob{std::string(bytes)}});
}

}  // namespace

std::string song_file(int number) { return "song/" + std::to_string(number); }
std::string upload_file(std::int64_t id) { return "upload/" + std::to_string(id); }
std::string sheet_file(int page, int song) { return "sheet/" + std::to_string(page) + "/" + std::to_string(song); }
std::string text_file(int song) { return "text/" + std::to_string(song); }

// The song check comes before the limit, so a like for an unpublished song uses up none of the
// sender's allowance. Page 0 has no such check here.
LikeResult LibraryStore::add_like(int page, int song, int delta, const RateLimit& limit, const std::string& address) {
  LikeResult out;
  db_.transaction([&](Sql& sql) {
    // Clears what an earlier run may have left, such as a limited outcome, before this run
    // decides.
    out = {};
    if (page == 1 && song > num(sql.query("SELECT value FROM counters WHERE name = 'song'")[0][0])) {
      out.outcome = LikeResult::no_song;
      return;
    }
    // Returning without an exception still commits, so whatever the limit wrote for this address
    // is kept when the like is refused.
    if (!limit.take(sql, address, wall_ms())) {
      out.outcome = LikeResult::limited;
      return;
    }
    // One statement both creates and changes the row, so two likes at the same moment are both
    // counted. A first like inserts 1 and a first unlike inserts max(-1, 0) = 0; later, a count of
    // 4 with delta -1 becomes 3, and a count of 0 stays 0.
    auto rows = sql.query(
        "INSERT INTO likes (page, song, count) VALUES ($1, $2, $3) "
        "ON CONFLICT (page, song) DO UPDATE SET count = CASE WHEN likes.count + $4 < 0 THEN 0 "
        "ELSE likes.count + $4 END RETURNING count",
        {std::int64_t{page}, std::int64_t{song}, std::int64_t{std::max(delta, 0)}, std::int64_t{delta}});
    out.count = rows.empty() ? 0 : num(rows[0][0]);
  });
  return out;
}

std::vector<std::int64_t> LibraryStore::like_counts(int page, int limit) {
  // The clamp comes before the vector is made, as a negative limit would turn into a huge size.
  limit = std::clamp(limit, 0, kMaxSongNumber);
  std::vector<std::int64_t> counts(static_cast<size_t>(limit), 0);
  if (limit == 0) return counts;
  db_.read([&](Sql& sql) {
    std::fill(counts.begin(), counts.end(), 0);
    // Song n goes to index n - 1. The bounds in the query keep that index inside the vector, and
    // songs without a row keep their 0.
    for (const auto& r : sql.query("SELECT song, count FROM likes WHERE page = $1 AND song >= 1 AND song <= $2",
                                   {std::int64_t{page}, std::int64_t{limit}}))
      counts[static_cast<size_t>(num(r[0]) - 1)] = num(r[1]);
  });
  return counts;
}

std::vector<int> LibraryStore::sheet_songs(int page) {
  std::vector<int> out;
  db_.read([&](Sql& sql) {
    out.clear();
    for (const auto& r : sql.query("SELECT song FROM sheets WHERE page = $1 ORDER BY song", {std::int64_t{page}}))
      out.push_back(static_cast<int>(num(r[0])));
  });
  return out;
}

void LibraryStore::add_sheet(int page, int song, std::string_view jpeg) {
  db_.transaction([&](Sql& sql) {
    put_file(sql, sheet_file(page, song), jpeg);
    // A second sheet for the same song replaces the file above and leaves the existing row as it
    // is.
    sql.query("INSERT INTO sheets (page, song) VALUES ($1, $2) ON CONFLICT (page, song) DO NOTHING",
              {std::int64_t{page}, std::int64_t{song}});
  });
}

void LibraryStore::add_text(int song, std::string_view text) {
  db_.transaction([&](Sql& sql) {
    put_file(sql, text_file(song), text);
    sql.query("INSERT INTO texts (song) VALUES ($1) ON CONFLICT (song) DO NOTHING", {std::int64_t{song}});
  });
}

std::optional<std::string> LibraryStore::file(const std::string& name) {
  std::optional<std::string> out;
  db_.read([&](Sql& sql) {
    auto rows = sql.query("SELECT bytes FROM files WHERE name = $1", {name});
    out = rows.empty() ? std::nullopt : std::optional<std::string>(std::move(rows[0][0]));
  });
  return out;
}

bool LibraryStore::take(const RateLimit& limit, const std::string& address) {
  // With the limit off, no transaction is spent on the request.
  if (limit.off()) return true;
  bool ok = false;
  db_.transaction([&](Sql& sql) { ok = limit.take(sql, address, wall_ms()); });
  return ok;
}

void LibraryStore::reset(const RateLimit& limit, const std::string& address) {
  db_.transaction([&](Sql& sql) { limit.reset(sql, address); });
}

std::int64_t LibraryStore::stamp() {
  std::int64_t out = 0;
  db_.read([&](Sql& sql) {
    auto rows = sql.query("SELECT value FROM counters WHERE name = 'stamp'");
    out = rows.empty() ? 0 : num(rows[0][0]);
  });
  return out;
}

std::optional<PublishedCollection> LibraryStore::collection() {
  std::optional<PublishedCollection> out;
  db_.read([&](Sql& sql) {
    // Needed because the function returns early when there is no row; a value from an earlier run
    // would otherwise survive.
    out.reset();
    auto rows = sql.query("SELECT stamp, songs, bytes FROM collection WHERE id = 1");
    if (rows.empty()) return;
    // Stamp, song count and zip come from one row, so they belong together. The shared pointer
    // lets copies of the result use the same bytes.
    out = PublishedCollection{num(rows[0][0]), static_cast<int>(num(rows[0][1])),
                              std::make_shared<const std::string>(std::move(rows[0][2]))};
  });
  return out;
}

// Leaves the packed bytes unread, which makes it the cheap way to ask whether the collection has
// changed.
std::optional<std::int64_t> LibraryStore::collection_stamp() {
  std::optional<std::int64_t> out;
  db_.read([&](Sql& sql) {
    auto rows = sql.query("SELECT stamp FROM collection WHERE id = 1");
    out = rows.empty() ? std::nullopt : std::optional<std::int64_t>(num(rows[0][0]));
  });
  return out;
}

std::int64_t LibraryStore::add_upload(Upload u, std::string_view bytes) {
  db_.transaction([&](Sql& sql) {
    // The counter is raised inside the transaction: uploads arriving together get different ids,
    // and a rollback takes the id back with it. The counter row must already exist, as the first
    // row is used unchecked.
    u.id = num(sql.query("UPDATE counters SET value = value + 1 WHERE name = 'upload' RETURNING value")[0][0]);
    // Status and song are fixed here as 'pending' and 0, whatever the caller put in u.
    sql.query(std::string("INSERT INTO uploads (") + kUploadColumns +
                  ") VALUES ($1, $2, $3, $4, 'pending', $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, 0)",
              {u.id, u.name, u.client, u.received_at, u.title, u.performer, u.mail, u.country, u.maqam, u.instruments,
               u.seconds, std::int64_t{u.presses}, std::int64_t{u.cells}, std::int64_t{u.bytes}});
    put_file(sql, upload_file(u.id), bytes);
  });
  return u.id;
}

std::vector<Upload> LibraryStore::uploads(const std::string& status) {
  std::vector<Upload> out;
  db_.read([&](Sql& sql) {
    out.clear();
    for (const auto& r :
         sql.query(std::string("SELECT ") + kUploadColumns + " FROM uploads WHERE status = $1 ORDER BY id", {status}))
      out.push_back(upload_of(r));
  });
  return out;
}

std::optional<Upload> LibraryStore::upload(std::int64_t id) {
  std::optional<Upload> out;
  db_.read([&](Sql& sql) {
    auto rows = sql.query(std::string("SELECT ") + kUploadColumns + " FROM uploads WHERE id = $1", {id});
    out = rows.empty() ? std::nullopt : std::optional<Upload>(upload_of(rows[0]));
  });
  return out;
}

bool LibraryStore::reject(std::int64_t id) {
  bool done = false;
  db_.transaction([&](Sql& sql) {
    // The status is tested in the update itself, so of two rejections at once only one gets a row
    // back and returns true. The upload's file is left in place.
    done = !sql.query("UPDATE uploads SET status = 'rejected' WHERE id = $1 AND status = 'pending' RETURNING id", {id})
                .empty();
  });
  return done;
}

std::vector<PublishedSong> LibraryStore::songs() {
  std::vector<PublishedSong> out;
  db_.read([&](Sql& sql) {
    out.clear();
    for (const auto& r : sql.query("SELECT number, upload_id, title FROM songs ORDER BY number"))
      out.push_back({static_cast<int>(num(r[0])), num(r[1]), r[2]});
  });
  return out;
}

int LibraryStore::song_count() {
  int n = 0;
  db_.read([&](Sql& sql) { n = static_cast<int>(num(sql.query("SELECT COUNT(*) FROM songs")[0][0])); });
  return n;
}

}  // namespace mk::server
