// SQLite: one file, WAL journal; per process one connection that writes,
// used by one thread at a time, and up to `readers` that only read; other
// processes (the review commands) wait for the write lock up to
// kBusyTimeoutMs.
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

namespace mk::server {

std::unique_ptr<Database> open_sqlite(const std::string& path, int readers);

}  // namespace mk::server
