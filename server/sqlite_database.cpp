#include "server/sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <vector>
#include <mutex>
#include <thread>

namespace mk::server {

namespace {

// A writer in another process (a review command, a second server) holds the
// lock for one short transaction; this waits far longer than that.
constexpr int kBusyTimeoutMs = 10000;
// The page cache of a connection that only reads, in KiB: the library's
// rows are small, and there is one such connection for each request thread.
constexpr int kReaderCacheKib = 1024;

sqlite3* open_connection(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    throw DatabaseError("sqlite: " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

class SqliteDatabase;

class SqliteSql : public Sql {
 public:
  explicit SqliteSql(sqlite3* db) : db_(db) {}

  std::vector<SqlRow> query(std::string_view statement, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, statement.data(), static_cast<int>(statement.size()), &st, nullptr) != SQLITE_OK)
      throw DatabaseError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    for (size_t i = 0; i < params.size(); ++i) {
      // "$n" is a named parameter in SQLite; it is bound by its name, so
      // that a statement may use it twice or out of order.
      std::string name = "$" + std::to_string(i + 1);
      int at = sqlite3_bind_parameter_index(st, name.c_str());
      if (at == 0) continue;
      int rc = SQLITE_OK;
      if (auto* v = std::get_if<std::int64_t>(&params[i]))
        rc = sqlite3_bind_int64(st, at, *v);
      else if (auto* d = std::get_if<double>(&params[i]))
        rc = sqlite3_bind_double(st, at, *d);
      else if (auto* b = std::get_if<SqlBlob>(&params[i]))
        rc = sqlite3_bind_blob64(st, at, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
      else {
        const auto& s = std::get<std::string>(params[i]);
        rc = sqlite3_bind_text(st, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throw DatabaseError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    std::vector<SqlRow> rows;
    for (;;) {
      int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw DatabaseError(std::string("sqlite: ") + sqlite3_errmsg(db_));
      SqlRow row;
      int n = sqlite3_column_count(st);
      for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_BLOB) {
          const void* b = sqlite3_column_blob(st, c);
          row.emplace_back(b ? static_cast<const char*>(b) : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
          continue;
        }
        const unsigned char* text = sqlite3_column_text(st, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                         text ? static_cast<size_t>(sqlite3_column_bytes(st, c)) : 0);
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void script(std::string_view statements) override {
    std::string text(statements);
    char* err = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "error";
      sqlite3_free(err);
      throw DatabaseError("sqlite: " + msg);
    }
  }

 private:
  sqlite3* db_;
};

class SqliteDatabase : public Database {
 public:
  // `readers`: connections that only read, each used by one thread at a
  // time (WAL lets them read while the writer writes); as many as the
  // threads that ask, so that none waits for another's turn.
  SqliteDatabase(const std::string& path, int readers) : path_(path), max_readers_(static_cast<size_t>(std::max(1, readers))) {
    db_ = open_connection(path);
    SqliteSql sql(db_);
    // WAL: readers never wait for the writer; NORMAL: a commit survives a
    // crash of the process, and the file stays whole on power loss.
    sql.script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
  }
  ~SqliteDatabase() override {
    for (sqlite3* r : readers_) sqlite3_close(r);
    sqlite3_close(db_);
  }

  void read(const std::function<void(Sql&)>& work) override {
    sqlite3* db = take_reader();
    struct Give {
      SqliteDatabase* self;
      sqlite3* db;
      ~Give() { self->give_reader(db); }
    } give{this, db};
    SqliteSql sql(db);
    sql.script("BEGIN");
    try {
      work(sql);
      sql.script("COMMIT");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  void transaction(const std::function<void(Sql&)>& work) override {
    std::lock_guard lock(mutex_);
    SqliteSql sql(db_);
    // IMMEDIATE takes the write lock at once, so that two processes never
    // both read and then fail to write.
    sql.script("BEGIN IMMEDIATE");
    try {
      work(sql);
      sql.script("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::string kind() const override { return "sqlite"; }
  std::string blob_type() const override { return "BLOB"; }
  void notify(Sql&, const std::string&) override {}

  // Other processes' commits are seen by asking; this only paces the asking.
  class Pause : public Listener {
   public:
    bool wait(int ms) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return true;
    }
  };
  std::unique_ptr<Listener> listen(const std::string&) override { return std::make_unique<Pause>(); }

 private:
  sqlite3* take_reader() {
    std::unique_lock lock(readers_mutex_);
    ready_.wait(lock, [&] { return !idle_.empty() || readers_.size() < max_readers_; });
    if (!idle_.empty()) {
      sqlite3* r = idle_.back();
      idle_.pop_back();
      return r;
    }
    sqlite3* r = open_connection(path_);
    readers_.push_back(r);
    SqliteSql(r).script("PRAGMA cache_size=-" + std::to_string(kReaderCacheKib));
    return r;
  }
  void give_reader(sqlite3* r) {
    std::lock_guard lock(readers_mutex_);
    idle_.push_back(r);
    ready_.notify_one();
  }

  std::string path_;
  size_t max_readers_;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::mutex readers_mutex_;
  std::condition_variable ready_;
  std::vector<sqlite3*> readers_, idle_;
};

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path, int readers) {
  return std::make_unique<SqliteDatabase>(path, readers);
}

}  // namespace mk::server
