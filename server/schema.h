// The database schema: one list of migrations, the same for SQLite and
// PostgreSQL. Each migration runs once, in order, inside one transaction;
// the table schema_version records how far a database has come.
#pragma once

#include "server/database.h"

namespace mk::server {

// Brings the database up to the newest schema; returns its version.
int migrate(Database& db);

}  // namespace mk::server
