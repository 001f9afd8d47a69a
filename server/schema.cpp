#include "server/schema.h"

#include <array>
#include <chrono>
#include <string>

namespace mk::server {

namespace {

// Only types and statements that both databases read the same way: INTEGER
// and BIGINT, TEXT, DOUBLE PRECISION; no auto-increment (counters does it).
constexpr std::array<const char*, 1> kMigrations = {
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
};

}  // namespace

int migrate(Database& db) {
  int version = 0;
  db.transaction([&](Sql& sql) {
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
      // A second process may have migrated meanwhile: the version is read
      // again inside the transaction that migrates.
      // The no-op update locks the row until this transaction ends.
      sql.query("UPDATE schema_version SET version = version");
      int now = std::stoi(sql.query("SELECT version FROM schema_version")[0][0]);
      if (now == version) {
        sql.script(kMigrations[static_cast<size_t>(version)]);
        sql.query("UPDATE schema_version SET version = $1", {static_cast<std::int64_t>(version + 1)});
        ++now;
      }
      version = now;
    });
  }
  return version;
}

}  // namespace mk::server
