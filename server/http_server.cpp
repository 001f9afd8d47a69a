#include "server/http_server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "server/admin_page.h"
#include "server/library_api.h"

namespace mk::server {

namespace {

// A client that sends nothing for this long is dropped, so that idle
// connections do not hold the threads.
constexpr int kReadTimeoutS = 10;
// A download slower than this per write is dropped too.
constexpr int kWriteTimeoutS = 30;
// Requests on one kept-alive connection before it is closed, and how long
// an idle one is kept: a connection holds a thread while it is open, and
// the app sends a request now and then, not a stream of them.
constexpr size_t kKeepAliveRequests = 100;
// Types of the web app's files that the HTTP library does not know.
constexpr std::pair<const char*, const char*> kWebTypes[] = {
    {"wasm", "application/wasm"}, {"data", "application/octet-stream"},
    {"webmanifest", "application/manifest+json"}, {"webp", "image/webp"}, {"ogg", "audio/ogg"}};
constexpr int kKeepAliveIdleS = 2;
// Connections waiting to be accepted: the HTTP library listens with a queue
// of 5, which drops the connections of a burst of clients (they retry a
// second later); the kernel caps this at net.core.somaxconn.
constexpr int kListenBacklog = 1024;

thread_local std::chrono::steady_clock::time_point request_start;

std::mutex log_mutex;

// One line per request: time, client, method, path (without the query),
// status, reply size, time taken. Bodies, where the access value and the
// admin token travel, are never logged.
void log_request(const httplib::Request& req, const httplib::Response& res) {
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - request_start).count();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::string path = req.path.substr(0, 200);
  for (char& c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  char line[512];
  std::snprintf(line, sizeof line, "%s %s %s %s %d %zu %.1fms\n", stamp, req.remote_addr.c_str(), req.method.c_str(),
                path.c_str(), res.status, res.body.empty() ? res.content_length_ : res.body.size(), ms);
  std::lock_guard lock(log_mutex);
  std::fputs(line, stderr);
}

}  // namespace

int serve(Library& library, const Settings& settings) {
  library.ensure_collection();
  LibraryApi api(library, settings);
  AdminPage admin(library, settings);

  httplib::Server server;
  const int threads = settings.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server.set_payload_max_length(kMaxUploadBodyBytes);
  server.set_read_timeout(kReadTimeoutS, 0);
  server.set_write_timeout(kWriteTimeoutS, 0);
  server.set_keep_alive_max_count(kKeepAliveRequests);
  server.set_keep_alive_timeout(kKeepAliveIdleS);
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    request_start = std::chrono::steady_clock::now();
    return api.admit(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
  });
  auto route = [&](const httplib::Request& req, const std::string& body, httplib::Response& res) {
    try {
      if (admin.handle(req, body, res) || api.handle(req, body, res)) return;
      res.status = 404;
      res.set_content("not found", "text/plain; charset=utf-8");
    } catch (const std::exception& e) {
      {
        std::lock_guard lock(log_mutex);
        std::cerr << "error: " << e.what() << "\n";
      }
      res.status = 500;
      res.set_content("server error", "text/plain; charset=utf-8");
    }
  };
  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) { route(req, "", res); });
  // Bodies are read here, not by the library: its own form handling refuses
  // form bodies past a few kilobytes, which an upload is. A chunked body,
  // whose size no header gives, is cut off at the path's cap as well.
  server.Post(".*", [&](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    const size_t cap = LibraryApi::body_cap(req);
    std::string body;
    bool over = false;
    read([&](const char* data, size_t n) {
      if (body.size() + n > cap) {
        over = true;
        return false;
      }
      body.append(data, n);
      return true;
    });
    if (over) {
      res.status = 413;
      res.set_content("body too large: at most " + std::to_string(cap) + " bytes", "text/plain; charset=utf-8");
      return;
    }
    route(req, body, res);
  });
  server.set_logger(log_request);
  // The web app from the same host: its files at /web/ (the page then talks
  // to this server as its own origin).
  if (!settings.web_root.empty()) {
    for (const auto& [ext, type] : kWebTypes) server.set_file_extension_and_mimetype_mapping(ext, type);
    if (!server.set_mount_point("/web", settings.web_root.string()))
      throw std::runtime_error("no web app folder " + settings.web_root.string());
  }
  // A page served from another origin reads the replies (its requests are
  // simple ones: GET, and POST of a form, so no preflight is needed).
  if (!settings.cors_origin.empty()) {
    const std::string origin = settings.cors_origin;
    server.set_post_routing_handler([origin](const httplib::Request&, httplib::Response& res) {
      res.set_header("Access-Control-Allow-Origin", origin);
      if (origin != "*") res.set_header("Vary", "Origin");
    });
  }
  // The listening socket, to give it a longer queue once it listens. Only
  // SO_REUSEADDR is set: no second process may bind the same port.
  int listen_fd = -1;
  server.set_socket_options([&](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listen_fd = sock;
  });

  // SIGINT and SIGTERM stop the server from a thread of their own, outside
  // any signal handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int port = settings.port;
  if (port == 0) {
    port = server.bind_to_any_port(settings.bind);
    if (port < 0) port = 0;
  } else if (!server.bind_to_port(settings.bind, port)) {
    port = 0;
  }
  if (port <= 0) {
    std::cerr << "cannot listen on " << settings.bind << ":" << settings.port << "\n";
    return 1;
  }
  if (listen_fd >= 0) ::listen(listen_fd, kListenBacklog);
  if (!settings.port_file.empty()) {
    std::ofstream f(settings.port_file.string() + ".tmp");
    f << port << "\n";
    f.close();
    std::filesystem::rename(settings.port_file.string() + ".tmp", settings.port_file);
  }
  std::cout << "maqamkeys-server: listening on http://" << settings.bind << ":" << port << " (data "
            << library.folder().root().string() << ", database " << library.database().kind() << ")" << std::endl;

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.stop();
  });
  bool ok = server.listen_after_bind();
  // The stopper waits for a signal; one is sent to ourselves when the
  // server ended for another reason.
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return ok ? 0 : 1;
}

}  // namespace mk::server
