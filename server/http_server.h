// Serving the library over HTTP: the app's requests, the review page and
// the web app on the event-driven HTTP layer (http_connection.h), one log
// line per request.
#pragma once

#include "server/library.h"
#include "server/settings.h"

namespace mk::server {

// Listens until SIGINT or SIGTERM; returns the exit code.
int serve(Library& library, const Settings& settings);

}  // namespace mk::server
