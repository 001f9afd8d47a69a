#include "server/schema.h"

#include <array>
#include <chrono>
#include <string>

namespace mk::server {

namespace {

// Only types and statements that both databases read the same way: INTEGER
// and BIGINT, TEXT, DOUBLE PRECISION, and {blob} for the database's type of
// bytes; no auto-increment (counters does it).
constexpr std::array<const char*, 2> kMigrations = {
    // 1: likes, sheets, texts, uploads waiting for review, published songs.
    R"(
CREATE TABLE likes (
  page INTEGER NOT NULL,
  song INTEGER NOT NULL,
  count BIGINT NOT NULL,
  PRIMARY KEY (page, song)
);
CREATE TABLE sheets (
  page INTEGER NOT NULL,
  song INTEGER NOT NULL,
  PRIMARY KEY (page, song)
);
CREATE TABLE texts (
  song INTEGER PRIMARY KEY
);
CREATE TABLE uploads (
  id BIGINT PRIMARY KEY,
  name TEXT NOT NULL,
  client TEXT NOT NULL,
  received_at BIGINT NOT NULL,
  status TEXT NOT NULL,
  title TEXT NOT NULL,
  performer TEXT NOT NULL,
  mail TEXT NOT NULL,
  country TEXT NOT NULL,
  maqam TEXT NOT NULL,
  instruments TEXT NOT NULL,
  seconds DOUBLE PRECISION NOT NULL,
  presses INTEGER NOT NULL,
  cells INTEGER NOT NULL,
  bytes INTEGER NOT NULL,
  song INTEGER NOT NULL
);
CREATE INDEX uploads_status ON uploads (status, id);
CREATE TABLE songs (
  number INTEGER PRIMARY KEY,
  upload_id BIGINT NOT NULL,
  title TEXT NOT NULL,
  published_at BIGINT NOT NULL
);
CREATE TABLE counters (
  name TEXT PRIMARY KEY,
  value BIGINT NOT NULL
);
INSERT INTO counters (name, value) VALUES ('upload', 0);
INSERT INTO counters (name, value) VALUES ('stamp', 0);
INSERT INTO counters (name, value) VALUES ('song', 0);
)",
    // 2: the library's files in the database, so that every server process
    // on any machine serves the same ones: "song/N", "upload/ID",
    // "sheet/P/N", "text/N"; the packed collection of the published stamp
    // (one row, written in the transaction that changes the stamp); the
    // rate limits and the review page's sessions, shared by the processes.
    R"(
CREATE TABLE files (
  name TEXT PRIMARY KEY,
  bytes {blob} NOT NULL
);
CREATE TABLE collection (
  id INTEGER PRIMARY KEY,
  stamp BIGINT NOT NULL,
  songs INTEGER NOT NULL,
  bytes {blob} NOT NULL
);
CREATE TABLE limits (
  kind TEXT NOT NULL,
  address TEXT NOT NULL,
  tokens DOUBLE PRECISION NOT NULL,
  at_ms BIGINT NOT NULL,
  full_ms BIGINT NOT NULL,
  allowed INTEGER NOT NULL,
  PRIMARY KEY (kind, address)
);
CREATE INDEX limits_full ON limits (full_ms);
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  expires_ms BIGINT NOT NULL
);
)",
};

std::string with_types(const Database& db, std::string text) {
  const std::string mark = "{blob}";
  for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), db.blob_type());
  return text;
}

// Processes that start together on a new PostgreSQL database would race to
// create the same tables (CREATE TABLE IF NOT EXISTS is not safe against
// that there): each migration step holds a lock of its own. SQLite's
// transactions already take turns.
void take_turns(Database& db, Sql& sql) {
  if (db.kind() == "postgresql") sql.query("SELECT pg_advisory_xact_lock(7725413)");
}

}  // namespace

int migrate(Database& db) {
  int version = 0;
  db.transaction([&](Sql& sql) {
    take_turns(db, sql);
    sql.script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    auto rows = sql.query("SELECT version FROM schema_version");
    if (rows.empty()) {
      sql.query("INSERT INTO schema_version (version) VALUES (0)");
    } else {
      version = std::stoi(rows[0][0]);
    }
  });
  while (version < static_cast<int>(kMigrations.size())) {
    db.transaction([&](Sql& sql) {
      take_turns(db, sql);
      // A second process may have migrated meanwhile: the version is read
      // again inside the transaction that migrates.
      // The no-op update locks the row until this transaction ends.
      sql.query("UPDATE schema_version SET version = version");
      int now = std::stoi(sql.query("SELECT version FROM schema_version")[0][0]);
      if (now == version) {
        sql.script(with_types(db, kMigrations[static_cast<size_t>(version)]));
        sql.query("UPDATE schema_version SET version = $1", {static_cast<std::int64_t>(version + 1)});
        ++now;
      }
      version = now;
    });
  }
  return version;
}

}  // namespace mk::server
