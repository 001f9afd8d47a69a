/*
 * Chooses the database implementation by the address; rfind from position 0 matches only at the
 * very start.
 */
#include "server/database.h"

#include "server/postgres_database.h"
#include "server/sqlite_database.h"

namespace mk::server {

std::unique_ptr<Database> open_database(const std::string& url, int connections) {
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return open_postgres(url, connections);
  return open_sqlite(url, connections);
}

}  // namespace mk::server
