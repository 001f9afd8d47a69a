// Serving the library over HTTP: the app's requests and the review page on
// one cpp-httplib server, a fixed pool of threads, one log line per request.
#pragma once

#include "server/library.h"
#include "server/settings.h"

namespace mk::server {

// Listens until SIGINT or SIGTERM; returns the exit code.
int serve(Library& library, const Settings& settings);

}  // namespace mk::server
