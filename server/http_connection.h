// The HTTP layer: connections on Boost.Beast over Asio, event-driven, so
// that a slow or idle client holds a little memory and no thread. The
// handlers run on a pool of worker threads (they wait on the database);
// the connections never do.
//
// Limits a client meets (each named in http_connection.cpp with its
// reason): the request line and headers within 16 KiB and 100 fields
// (431), the whole header within 10 s of the request's first byte and the
// body at a least rate after it (408), a body within its path's cap (413),
// two conflicting Content-Length headers or any other malformed request
// (400), at most 5 s idle between kept-alive requests. Replies go out at
// once (TCP_NODELAY); pipelined requests are answered in order.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/client_address.h"
#include "server/http_message.h"

namespace mk::server {

// What every connection shares: the handler, the limits, the counts.
struct HttpService {
  // Runs on a worker thread and may wait (on the database).
  std::function<void(const HttpRequest&, HttpResponse&)> handle;
  // The largest body a request of this method and path may carry.
  std::function<size_t(const std::string& method, const std::string& path)> body_cap;
  // One line per request: the request (its body already dropped), the
  // status, the bytes of the reply's body, the time taken.
  std::function<void(const HttpRequest&, int status, size_t bytes, double ms)> log;
  ClientAddress addresses{""};
  // Connections open at once; past this a new one is closed at once.
  int max_connections = 10000;
  // Request bodies held at once (being read or handled), in bytes; a body
  // past it is refused with 503 until others are done.
  long long max_body_bytes = 256ll << 20;

  std::atomic<int> connections{0};
  std::atomic<long long> body_bytes{0};
};

// Listens on one address and serves its connections on `io_threads` event
// loops, the handlers on `workers` threads.
class HttpListener {
 public:
  HttpListener(HttpService& service, int io_threads, int workers);
  ~HttpListener();
  // Binds and listens; the port (the one picked for 0), or throws.
  int bind(const std::string& address, int port);
  // Serves until stop().
  void run();
  // From any thread.
  void stop();

 private:
  void accept();
  HttpService& service_;
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  boost::asio::thread_pool workers_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
  size_t next_loop_ = 0;
};

}  // namespace mk::server
