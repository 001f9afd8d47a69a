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

using SqlValue = std::variant<std::int64_t, double, std::string>;
using SqlRow = std::vector<std::string>;  // every column as text ("" for NULL)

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
  // "sqlite" or "postgresql".
  virtual std::string kind() const = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL with that address;
// anything else is the path of a SQLite file. `connections` bounds the
// connections a PostgreSQL pool keeps open.
std::unique_ptr<Database> open_database(const std::string& url, int connections);

}  // namespace mk::server
