// SQLite: one file, WAL journal, one connection per process used by one
// thread at a time; other processes (the review commands) wait for the write
// lock up to kBusyTimeoutMs.
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

namespace mk::server {

std::unique_ptr<Database> open_sqlite(const std::string& path);

}  // namespace mk::server
