#include "server/http_server.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "server/admin_page.h"
#include "server/collection_cache.h"
#include "server/http_connection.h"
#include "server/library_api.h"
#include "server/terminal_text.h"
#include "server/web_files.h"

namespace mk::server {

namespace {

// One line per request: time, client, method, path (without the query),
// status, reply size, time taken. Bodies, where the access value and the
// admin token travel, are never logged.
void log_request(const HttpRequest& req, int status, size_t bytes, double ms) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::string path = req.path.substr(0, 200);
  for (char& c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ') c = '?';
  std::string method = req.method.substr(0, 20);
  char line[512];
  std::snprintf(line, sizeof line, "%s %s %s %s %d %zu %.1fms\n", stamp, req.client.c_str(), method.c_str(),
                path.c_str(), status, bytes, ms);
  std::string text = terminal_text(line);
  // One write a line, without a lock that the event loops would queue on:
  // a line this short is written whole to a pipe, and to a file opened to
  // append.
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// One event loop a core, up to 8: a loop copies every reply into its
// sockets, and at a thousand downloads at once four were the bottleneck
// (bench/server: p99 4.7 s with 4, 0.67 s with 8).
int io_threads(const Settings& s) {
  if (s.io_threads > 0) return s.io_threads;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

}  // namespace

int serve(Library& library, const Settings& settings) {
  CollectionCache collection(library.store());
  LibraryApi api(library, settings, collection);
  AdminPage admin(library, settings);
  std::optional<WebFiles> web;
  if (!settings.web_root.empty()) web.emplace(settings.web_root);

  HttpService service;
  service.addresses = ClientAddress(settings.trusted_proxies);
  service.max_connections = settings.max_connections;
  service.log = log_request;
  service.body_cap = [](const std::string& method, const std::string& path) -> size_t {
    if (method != "POST") return 0;
    if (path.rfind("/admin", 0) == 0) return AdminPage::kMaxFormBytes;
    return LibraryApi::body_cap(path);
  };
  const std::string origin = settings.cors_origin;
  service.handle = [&, origin](const HttpRequest& req, HttpResponse& res) {
    if (!admin.handle(req, res) && !api.handle(req, res) && !(web && web->handle(req, res)))
      res.text(404, "not found");
    // A page served from another origin reads the replies (its requests are
    // simple ones: GET, and POST of a form, so no preflight is needed).
    if (!origin.empty()) {
      res.set_header("Access-Control-Allow-Origin", origin);
      if (origin != "*") res.set_header("Vary", "Origin");
    }
  };

  // SIGINT and SIGTERM stop the server from a thread of their own, outside
  // any signal handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  HttpListener listener(service, io_threads(settings), settings.threads);
  int port = 0;
  try {
    port = listener.bind(settings.bind, settings.port);
  } catch (const std::exception& e) {
    std::cerr << "cannot listen on " << settings.bind << ":" << settings.port << ": " << e.what() << "\n";
    return 1;
  }
  collection.watch();
  if (!settings.port_file.empty()) {
    std::ofstream f(settings.port_file.string() + ".tmp");
    f << port << "\n";
    f.close();
    std::filesystem::rename(settings.port_file.string() + ".tmp", settings.port_file);
  }
  std::cout << "maqamkeys-server: listening on http://" << settings.bind << ":" << port << " (database "
            << library.database().kind() << ")" << std::endl;

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    listener.stop();
  });
  listener.run();
  // The stopper waits for a signal; one is sent to ourselves when the
  // server ended for another reason.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  collection.stop();
  return 0;
}

}  // namespace mk::server
