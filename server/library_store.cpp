/*
 * Runs the SQL behind the library: each method that opens a transaction hands a lambda to
 * db_.transaction, and results leave that lambda through captured locals. Rows arrive as text, and
 * num and upload_of turn them into typed fields. New upload ids and song numbers are drawn from
 * rows of the counters table, so migrate must have created and seeded it first. approve and
 * add_imported share publish and then raise the stamp, so the number, the song's row, its file and
 * the stamp change belong to one transaction.
 */
#include "server/library_store.h"

#include <algorithm>
#include <chrono>

namespace mk::server {

namespace {

// An empty cell counts as 0, which is also what a PostgreSQL NULL becomes by the time it gets
// here. Text that does not start with a number makes std::stoll throw.
std::int64_t num(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

// The order matters: upload_of reads these columns by index 0 to 15, and the VALUES list in
// add_upload follows the same order. A new column has to be added in all three places.
constexpr const char* kUploadColumns =
    "id, name, client, received_at, status, title, performer, mail, country, maqam, instruments, seconds, "
    "presses, cells, bytes, song";

// Expects a row selected with kUploadColumns; any other column order would put values in the wrong
// fields without an error.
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

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// One statement covers both cases. Without a row, the insert stores max(delta, 0), so an unlike of
// an uncounted song starts it at 0, not at -1. With a row, the CASE stops at 0: a count of 5 with
// delta -1 becomes 4, while 0 with delta -1 stays 0. RETURNING gives the stored count without a
// second read.
std::int64_t LibraryStore::add_like(int page, int song, int delta) {
  std::int64_t count = 0;
  db_.transaction([&](Sql& sql) {
    auto rows = sql.query(
        "INSERT INTO likes (page, song, count) VALUES ($1, $2, $3) "
        "ON CONFLICT (page, song) DO UPDATE SET count = CASE WHEN likes.count + $4 < 0 THEN 0 "
        "ELSE likes.count + $4 END RETURNING count",
        {std::int64_t{page}, std::int64_t{song}, std::int64_t{std::max(delta, 0)}, std::int64_t{delta}});
    count = rows.empty() ? 0 : num(rows[0][0]);
  });
  return count;
}

std::vector<std::int64_t> LibraryStore::like_counts(int page, int limit) {
  // The limit sizes the vector below, so a negative one becomes 0 and a huge one cannot ask for
  // more than kMaxSongNumber entries.
  limit = std::clamp(limit, 0, kMaxSongNumber);
  std::vector<std::int64_t> counts(static_cast<size_t>(limit), 0);
  if (limit == 0) return counts;
  db_.transaction([&](Sql& sql) {
    // Song n goes to index n - 1. The bounds on song in the WHERE clause keep that index inside
    // the vector: with limit 3 only songs 1 to 3 come back, for indexes 0 to 2.
    for (const auto& r : sql.query("SELECT song, count FROM likes WHERE page = $1 AND song >= 1 AND song <= $2",
                                   {std::int64_t{page}, std::int64_t{limit}}))
      counts[static_cast<size_t>(num(r[0]) - 1)] = num(r[1]);
  });
  return counts;
}

std::vector<int> LibraryStore::sheet_songs(int page) {
  std::vector<int> out;
  db_.transaction([&](Sql& sql) {
    for (const auto& r : sql.query("SELECT song FROM sheets WHERE page = $1 ORDER BY song", {std::int64_t{page}}))
      out.push_back(static_cast<int>(num(r[0])));
  });
  return out;
}

// Adding the same sheet twice leaves one row, so a sheet can be replaced without checking for it
// first.
void LibraryStore::add_sheet(int page, int song) {
  db_.transaction([&](Sql& sql) {
    sql.query("INSERT INTO sheets (page, song) VALUES ($1, $2) ON CONFLICT (page, song) DO NOTHING",
              {std::int64_t{page}, std::int64_t{song}});
  });
}

void LibraryStore::add_text(int song) {
  db_.transaction([&](Sql& sql) {
    sql.query("INSERT INTO texts (song) VALUES ($1) ON CONFLICT (song) DO NOTHING", {std::int64_t{song}});
  });
}

bool LibraryStore::has_text(int song) {
  bool found = false;
  db_.transaction([&](Sql& sql) {
    found = !sql.query("SELECT song FROM texts WHERE song = $1", {std::int64_t{song}}).empty();
  });
  return found;
}

// Gives "0" until the first song is published, since the schema seeds the counter with 0.
std::string LibraryStore::stamp() {
  std::string out = "0";
  db_.transaction([&](Sql& sql) {
    auto rows = sql.query("SELECT value FROM counters WHERE name = 'stamp'");
    if (!rows.empty()) out = rows[0][0];
  });
  return out;
}

// Must run in the transaction that changes the collection, so that the new stamp and the new songs
// become visible together. If the clock is set back, the stamp still grows by one: with a value of
// 5000 and a clock at 4000 it becomes 5001.
void LibraryStore::bump_stamp(Sql& sql) {
  // The time of the change in milliseconds, and always more than the last
  // stamp, so that two changes within one millisecond still differ.
  sql.query("UPDATE counters SET value = CASE WHEN value + 1 > $1 THEN value + 1 ELSE $1 END WHERE name = 'stamp'",
            {now_ms()});
}

// The status and song in u are ignored: the row starts as 'pending' with song 0, and u.id is
// overwritten with the number drawn here.
std::int64_t LibraryStore::add_upload(Upload u, const std::function<void(std::int64_t)>& place) {
  db_.transaction([&](Sql& sql) {
    // Raising the counter and reading it in one statement keeps two uploads from drawing the same
    // id. The seed is 0, so the first id is 1, which leaves 0 free to mark imported songs.
    u.id = num(sql.query("UPDATE counters SET value = value + 1 WHERE name = 'upload' RETURNING value")[0][0]);
    sql.query(std::string("INSERT INTO uploads (") + kUploadColumns +
                  ") VALUES ($1, $2, $3, $4, 'pending', $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, 0)",
              {u.id, u.name, u.client, u.received_at, u.title, u.performer, u.mail, u.country, u.maqam, u.instruments,
               u.seconds, std::int64_t{u.presses}, std::int64_t{u.cells}, std::int64_t{u.bytes}});
    // Called after the insert, so an exception from place leaves the transaction before it is
    // committed.
    place(u.id);
  });
  return u.id;
}

std::vector<Upload> LibraryStore::uploads(const std::string& status) {
  std::vector<Upload> out;
  db_.transaction([&](Sql& sql) {
    for (const auto& r :
         sql.query(std::string("SELECT ") + kUploadColumns + " FROM uploads WHERE status = $1 ORDER BY id", {status}))
      out.push_back(upload_of(r));
  });
  return out;
}

std::optional<Upload> LibraryStore::upload(std::int64_t id) {
  std::optional<Upload> out;
  db_.transaction([&](Sql& sql) {
    auto rows = sql.query(std::string("SELECT ") + kUploadColumns + " FROM uploads WHERE id = $1", {id});
    if (!rows.empty()) out = upload_of(rows[0]);
  });
  return out;
}

namespace {

// Must be called inside the caller's transaction, and leaves the stamp to the caller.
int publish(Sql& sql, std::int64_t upload_id, const std::string& title,
            const std::function<void(int)>& place) {
  // The counter's row stays locked until the transaction ends, so that two
  // publications (in two processes too) never get the same number, and the
  // second one's file is placed only after the first one committed.
  int number = static_cast<int>(
      num(sql.query("UPDATE counters SET value = value + 1 WHERE name = 'song' RETURNING value")[0][0]));
  // published_at is in seconds, like received_at, while the stamp is in milliseconds.
  sql.query("INSERT INTO songs (number, upload_id, title, published_at) VALUES ($1, $2, $3, $4)",
            {std::int64_t{number}, upload_id, title, now_ms() / 1000});
  place(number);
  return number;
}

}  // namespace

std::optional<int> LibraryStore::approve(std::int64_t id, const std::function<void(int)>& place) {
  std::optional<int> number;
  db_.transaction([&](Sql& sql) {
    // The test for 'pending' and the change of status are one statement, so of two approvals of
    // the same upload only one gets a row back and goes on to publish.
    auto rows = sql.query("UPDATE uploads SET status = 'approved' WHERE id = $1 AND status = 'pending' RETURNING title",
                          {id});
    // An unknown id and an already decided upload both end here, before a number is drawn, a file
    // placed or the stamp raised.
    if (rows.empty()) return;
    number = publish(sql, id, rows[0][0], place);
    sql.query("UPDATE uploads SET song = $1 WHERE id = $2", {std::int64_t{*number}, id});
    bump_stamp(sql);
  });
  return number;
}

bool LibraryStore::reject(std::int64_t id) {
  bool done = false;
  db_.transaction([&](Sql& sql) {
    // RETURNING id yields a row only if the update matched, which is how a reject that changed
    // nothing is told from one that did. The stamp stays as it is, because the published songs do
    // not change.
    done = !sql.query("UPDATE uploads SET status = 'rejected' WHERE id = $1 AND status = 'pending' RETURNING id", {id})
                .empty();
  });
  return done;
}

int LibraryStore::add_imported(const std::string& title, const std::function<void(int)>& place) {
  int number = 0;
  db_.transaction([&](Sql& sql) {
    number = publish(sql, 0, title, place);
    bump_stamp(sql);
  });
  return number;
}

std::vector<PublishedSong> LibraryStore::songs() {
  std::vector<PublishedSong> out;
  db_.transaction([&](Sql& sql) {
    for (const auto& r : sql.query("SELECT number, upload_id, title FROM songs ORDER BY number"))
      out.push_back({static_cast<int>(num(r[0])), num(r[1]), r[2]});
  });
  return out;
}

int LibraryStore::song_count() {
  int n = 0;
  db_.transaction([&](Sql& sql) { n = static_cast<int>(num(sql.query("SELECT COUNT(*) FROM songs")[0][0])); });
  return n;
}

}  // namespace mk::server
