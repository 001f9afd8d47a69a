// PostgreSQL through libpqxx: a pool of connections, one per transaction in
// flight, so that several server threads and processes share the database.
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

namespace mk::server {

std::unique_ptr<Database> open_postgres(const std::string& url, int connections);

}  // namespace mk::server
