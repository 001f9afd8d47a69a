// The server's database connection, behind one interface with a SQLite and a
// PostgreSQL implementation. Statements are written once, in the SQL that
// both understand, with $1, $2 ... parameters; values are never spliced into
// the statement text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mk::server {

// Bytes that are not text (a song file, a picture, the packed collection):
// bound as a BLOB (SQLite) or BYTEA (PostgreSQL).
struct SqlBlob {
  std::string bytes;
};
using SqlValue = std::variant<std::int64_t, double, std::string, SqlBlob>;
// Every column as text ("" for NULL), a BLOB or BYTEA column as its bytes.
using SqlRow = std::vector<std::string>;

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Statements inside one transaction.
class Sql {
 public:
  virtual ~Sql() = default;
  virtual std::vector<SqlRow> query(std::string_view statement, const std::vector<SqlValue>& params = {}) = 0;
  // Runs statements without parameters (the migrations), separated by ";".
  virtual void script(std::string_view statements) = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  // Runs `work` in one transaction: committed when it returns, rolled back
  // when it throws (the exception goes on). Safe from several threads.
  virtual void transaction(const std::function<void(Sql&)>& work) = 0;
  // A transaction that only reads: it sees one committed state and never
  // holds up a writer (SQLite reads on connections of their own, several
  // at once, beside the one writer).
  virtual void read(const std::function<void(Sql&)>& work) = 0;
  // "sqlite" or "postgresql".
  virtual std::string kind() const = 0;
  // The column type of bytes: "BLOB" or "BYTEA".
  virtual std::string blob_type() const = 0;

  // Tells the other processes on this database that `channel` changed,
  // when the transaction of `sql` commits (PostgreSQL's NOTIFY; nothing on
  // SQLite, whose processes ask).
  virtual void notify(Sql& sql, const std::string& channel) = 0;
  // Waits up to `ms` for a notice on `channel` (a connection of its own);
  // true when one came. SQLite has none: it waits and says true, and the
  // caller asks the database itself.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual bool wait(int ms) = 0;
  };
  virtual std::unique_ptr<Listener> listen(const std::string& channel) = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL with that address;
// anything else is the path of a SQLite file. `connections` bounds the
// connections a PostgreSQL pool keeps open, and SQLite's that only read.
std::unique_ptr<Database> open_database(const std::string& url, int connections);

}  // namespace mk::server
