/*
 * Runs the server's SQL on PostgreSQL through a pool of connections shared by the threads.
 * transaction borrows a connection with take, wraps it in a PostgresSql for the caller's function,
 * commits, and returns it with give; after a conflict it starts over. Values travel as text both
 * ways, with BYTEA turned to and from hex digits. Listeners stay outside the pool, because each
 * keeps its connection for as long as it waits.
 */
#include "server/postgres_database.h"

#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>

namespace mk::server {

namespace {

// A transaction the server rolled back to resolve a conflict (a deadlock,
// a serialization failure) is run again this many times before the error is
// reported.
constexpr int kConflictRetries = 5;

// The type of BYTEA columns in PostgreSQL's catalogue.
constexpr pqxx::oid kByteaOid = 17;

// Bytes as BYTEA's text form: "\\x" and two hex digits a byte.
std::string hex_bytea(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out = "\\x";
  out.reserve(2 + bytes.size() * 2);
  // The bytes are read as unsigned so that both halves index the digits from 0 to 15: 0x4A gives
  // "4a".
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

class PostgresSql : public Sql {
 public:
  explicit PostgresSql(pqxx::work& w) : w_(w) {}

  std::vector<SqlRow> query(std::string_view statement, const std::vector<SqlValue>& params) override {
    // Parameters go as text; the server takes each one's type from where it
    // stands in the statement.
    std::vector<std::string> text;
    text.reserve(params.size());
    for (const auto& p : params) {
      // The last branch expects a string, so a type added to SqlValue needs a branch of its own or
      // std::get throws.
      if (auto* v = std::get_if<std::int64_t>(&p))
        text.push_back(std::to_string(*v));
      else if (auto* d = std::get_if<double>(&p))
        text.push_back(pqxx::to_string(*d));
      else if (auto* b = std::get_if<SqlBlob>(&p))
        text.push_back(hex_bytea(b->bytes));
      else
        text.push_back(std::get<std::string>(p));
    }
    pqxx::result r = w_.exec_params(std::string(statement), pqxx::prepare::make_dynamic_params(text));
    std::vector<SqlRow> rows;
    rows.reserve(r.size());
    for (const auto& row : r) {
      SqlRow out;
      for (const auto& field : row) {
        // A NULL becomes an empty string, which the caller cannot tell from an empty text.
        if (field.is_null())
          out.emplace_back();
        else if (field.type() == kByteaOid)
          out.emplace_back(pqxx::binarystring(field).str());
        else
          out.emplace_back(field.c_str(), field.size());
      }
      rows.push_back(std::move(out));
    }
    return rows;
  }

  void script(std::string_view statements) override { w_.exec(std::string(statements)); }

 private:
  pqxx::work& w_;
};

class PostgresDatabase : public Database {
 public:
  // At least one connection is allowed, as with a limit of 0 every take would wait forever.
  PostgresDatabase(std::string url, int connections) : url_(std::move(url)), limit_(std::max(1, connections)) {
    give(take());  // fails now when the server cannot be reached
  }

  // The work may run up to five times in all, attempts 0 to 4, so what it changes outside the
  // database must bear repeating. It must not start another transaction on this object: that needs
  // a second connection, and with a limit of 1 it would wait forever.
  void transaction(const std::function<void(Sql&)>& work) override {
    for (int attempt = 0;; ++attempt) {
      auto conn = take();
      try {
        pqxx::work w(*conn);
        PostgresSql sql(w);
        work(sql);
        w.commit();
        give(std::move(conn));
        return;
      } catch (const pqxx::transaction_rollback& e) {
        give(std::move(conn));
        if (attempt + 1 >= kConflictRetries) throw DatabaseError(std::string("postgresql: ") + e.what());
      } catch (const pqxx::broken_connection& e) {
        // A broken connection is not put back. Its place is freed instead, so that a waiting
        // thread can open a new one; the work is not tried again.
        std::lock_guard lock(mutex_);
        --open_;
        ready_.notify_one();
        throw DatabaseError(std::string("postgresql: ") + e.what());
      } catch (const pqxx::sql_error& e) {
        give(std::move(conn));
        throw DatabaseError(std::string("postgresql: ") + e.what());
      } catch (...) {
        give(std::move(conn));
        throw;
      }
    }
  }

  // Reads go the same way as writes, so their functions can be run again too.
  void read(const std::function<void(Sql&)>& work) override { transaction(work); }

  std::string kind() const override { return "postgresql"; }
  std::string blob_type() const override { return "BYTEA"; }
  // PostgreSQL delivers the notice when the transaction commits, and not at all if it is rolled
  // back.
  void notify(Sql& sql, const std::string& channel) override { sql.script("NOTIFY " + channel); }

  // LISTEN on a connection of its own, outside the pool.
  class Notices : public Listener {
   public:
    Notices(const std::string& url, const std::string& channel) : conn_(url), receiver_(conn_, channel) {}
    bool wait(int ms) override {
      // Cleared first, so the answer covers only notices handled during this call. The wait is
      // split into seconds and microseconds: 2500 ms is 2 and 500000.
      receiver_.got = false;
      conn_.await_notification(ms / 1000, (ms % 1000) * 1000);
      return receiver_.got;
    }

   private:
    struct Receiver : pqxx::notification_receiver {
      Receiver(pqxx::connection_base& c, const std::string& channel) : pqxx::notification_receiver(c, channel) {}
      void operator()(const std::string&, int) override { got = true; }
      bool got = false;
    };
    // Must stand before receiver_, which registers on it when built and has to be destroyed first.
    pqxx::connection conn_;
    Receiver receiver_;
  };
  std::unique_ptr<Listener> listen(const std::string& channel) override {
    try {
      return std::make_unique<Notices>(url_, channel);
    } catch (const std::exception& e) {
      throw DatabaseError(std::string("postgresql: ") + e.what());
    }
  }

 private:
  std::unique_ptr<pqxx::connection> take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    // The place is counted before the lock is released, so other threads cannot pass the limit
    // during the slow connect. If connecting fails, the place is given back and one waiting thread
    // is woken.
    ++open_;
    lock.unlock();
    try {
      return std::make_unique<pqxx::connection>(url_);
    } catch (const std::exception& e) {
      lock.lock();
      --open_;
      ready_.notify_one();
      throw DatabaseError(std::string("postgresql: ") + e.what());
    }
  }

  void give(std::unique_ptr<pqxx::connection> c) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
    ready_.notify_one();
  }

  std::string url_;
  int limit_;
  // Counts idle and borrowed connections and those being opened. mutex_ guards this and idle_.
  int open_ = 0;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  std::mutex mutex_;
  std::condition_variable ready_;
};

}  // namespace

std::unique_ptr<Database> open_postgres(const std::string& url, int connections) {
  return std::make_unique<PostgresDatabase>(url, connections);
}

}  // namespace mk::server
