#include "server/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

#include "server/http_range.h"
#include "server/terminal_text.h"

namespace mk::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The request line and headers together: the app's requests take a few
// hundred bytes, a browser's a few kilobytes with its cookies.
constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;
// Header fields of one request: a browser sends about twenty.
constexpr size_t kMaxHeaderFields = 100;
// From a request's first byte to the end of its headers, however the bytes
// trickle in: a phone on a poor network sends a few hundred bytes in far
// less.
constexpr auto kHeaderDeadline = 10s;
// A body must come at least this fast after the headers (bytes a second);
// an upload of the largest song (1.4 MB) over a slow network stays above it.
constexpr std::uint64_t kMinBodyRate = 16 * 1024;
// A kept-alive connection waits this long for its next request.
constexpr auto kKeepAliveIdle = 5s;
// Requests on one connection before it is closed (after that reply).
constexpr int kMaxRequestsPerConnection = 1000;
// A reply must leave at least this fast (bytes a second) after a grace:
// the packed collection (about a megabyte) to a phone on a slow network.
constexpr std::uint64_t kMinWriteRate = 8 * 1024;
constexpr auto kWriteGrace = 30s;
// A reply goes out in pieces of at most this much, so that connections take
// turns on their event loop and a fast reader does not keep it to itself.
constexpr size_t kWritePiece = 64 * 1024;
// After a refusal the rest of what the client sends is read and dropped for
// a while (at most this much), so that the refusal reaches it instead of a
// reset.
constexpr size_t kMaxDrainBytes = 256 * 1024;
constexpr auto kDrainTime = 2s;
// Bytes asked of the socket per read while waiting for a request.
constexpr size_t kReadChunk = 1024;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" decoded; "+" stays (it is a space only in forms).
std::string decode_path(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 &&
        hex_digit(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

const char* status_text(int status) {
  switch (status) {
    case 400: return "bad request";
    case 408: return "the request took too long";
    case 413: return "body too large";
    case 431: return "request headers too large";
    case 503: return "busy, try again";
    default: return "refused";
  }
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, HttpService& service, asio::thread_pool& workers)
      : stream_(std::move(socket)), service_(service), workers_(workers), buffer_(kMaxHeaderBytes + 64 * 1024) {
    ++service_.connections;
  }
  ~Connection() {
    release_body();
    --service_.connections;
  }

  void start() {
    beast::error_code ec;
    stream_.socket().set_option(tcp::no_delay(true), ec);
    auto ep = stream_.socket().remote_endpoint(ec);
    peer_ = ec ? std::string() : ep.address().to_string();
    wait_for_request();
  }

 private:
  // Between requests: a pipelined one may be in the buffer already;
  // otherwise its first bytes must come within the idle time.
  void wait_for_request() {
    if (buffer_.size() > 0) return read_header();
    buffer_.shrink_to_fit();
    stream_.expires_after(kKeepAliveIdle);
    stream_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](beast::error_code ec, size_t n) {
      if (ec) return self->close();
      self->buffer_.commit(n);
      self->read_header();
    });
  }

  void read_header() {
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    // The body's cap depends on the path: it is checked once the headers
    // are in.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    started_ = Clock::now();
    stream_.expires_after(kHeaderDeadline);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec) return refuse(ec);
    auto& msg = parser_->get();
    request_ = HttpRequest();
    request_.method = std::string(msg.method_string());
    request_.target = std::string(msg.target());
    size_t q = request_.target.find('?');
    request_.path = decode_path(std::string_view(request_.target).substr(0, q));
    if (q != std::string::npos) request_.query = request_.target.substr(q + 1);
    size_t fields = 0;
    for (const auto& f : msg) {
      if (++fields > kMaxHeaderFields) return fail(431, "too many header fields");
      request_.headers.emplace_back(lower(f.name_string()), std::string(f.value()));
    }
    request_.client = service_.addresses.client(peer_, request_.header("x-forwarded-for"));
    request_.secure = service_.addresses.secure(peer_, request_.header("x-forwarded-proto"));
    version_ = msg.version();
    keep_alive_ = msg.keep_alive() && ++served_ < kMaxRequestsPerConnection;
    if (parser_->is_done()) return on_request();

    // A body follows: within the path's cap, and within what all bodies
    // together may hold.
    const size_t cap = service_.body_cap(request_.method, request_.path);
    const auto length = parser_->content_length();
    if (length && *length > cap)
      return fail(413, "body too large: at most " + std::to_string(cap) + " bytes");
    reserved_ = static_cast<long long>(length ? *length : cap);
    if (service_.body_bytes.fetch_add(reserved_) + reserved_ > service_.max_body_bytes) return fail(503, "");
    parser_->body_limit(cap);
    auto deadline = kHeaderDeadline + std::chrono::seconds((length ? *length : cap) / kMinBodyRate);
    if (beast::iequals(msg[http::field::expect], "100-continue")) {
      // The client waits for this before it sends the body (curl does for
      // bodies past a kilobyte).
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(deadline);
      asio::async_write(stream_, asio::buffer(kContinue),
                        [self = shared_from_this(), deadline](beast::error_code e, size_t) {
                          if (e) return self->close();
                          self->read_body(deadline);
                        });
      return;
    }
    read_body(deadline);
  }

  void read_body(std::chrono::steady_clock::duration deadline) {
    stream_.expires_after(deadline);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->refuse(ec);
      self->on_request();
    });
  }

  // A whole request: its handler runs on a worker; the reply comes back to
  // this connection's loop. Nothing more is read meanwhile, so pipelined
  // requests are answered in their order.
  void on_request() {
    request_.body = std::move(parser_->get().body());
    parser_.reset();
    stream_.expires_never();
    asio::post(workers_, [self = shared_from_this()] {
      auto res = std::make_shared<HttpResponse>();
      try {
        self->service_.handle(self->request_, *res);
      } catch (const std::exception& e) {
        std::cerr << terminal_text(std::string("error: ") + e.what()) + "\n";
        res->text(500, "server error");
      }
      asio::post(self->stream_.get_executor(), [self, res] { self->send(*res); });
    });
  }

  void send(const HttpResponse& res) {
    release_body();
    request_.body.clear();
    request_.body.shrink_to_fit();
    reply_ = {};
    reply_.version(version_);
    body_ = res.body;
    std::string_view data = *body_;
    int status = res.status;
    const bool head = request_.method == "HEAD";
    if (res.byte_ranges) {
      reply_.set(http::field::accept_ranges, "bytes");
      std::string range = request_.header("range");
      if (status == 200 && !range.empty() && (request_.method == "GET" || head)) {
        ByteRange r = byte_range(range, data.size());
        if (r.status == 206) {
          reply_.set(http::field::content_range, "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) +
                                                     "/" + std::to_string(data.size()));
          data = data.substr(r.first, r.last - r.first + 1);
          status = 206;
        } else if (r.status == 416) {
          reply_.set(http::field::content_range, "bytes */" + std::to_string(data.size()));
          data = {};
          status = 416;
        }
      }
    }
    reply_.result(static_cast<unsigned>(status));
    reply_.set(http::field::content_type, res.content_type);
    for (const auto& [k, v] : res.headers) reply_.set(k, v);
    reply_.content_length(data.size());
    reply_.body() = head ? http::span_body<const char>::value_type() : http::span_body<const char>::value_type(data.data(), data.size());
    reply_.keep_alive(keep_alive_);
    log(status, data.size());
    stream_.expires_after(kWriteGrace + std::chrono::seconds(data.size() / kMinWriteRate));
    serializer_.emplace(reply_);
    serializer_->limit(kWritePiece);
    http::async_write(stream_, *serializer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      self->serializer_.reset();
      self->body_.reset();
      if (ec) return self->close();
      if (!self->keep_alive_) return self->linger();
      self->wait_for_request();
    });
  }

  // A request that cannot be read to its end.
  void refuse(beast::error_code ec) {
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return fail(431, "");
    if (ec == http::error::body_limit) return fail(413, "");
    if (ec == beast::error::timeout) return fail(408, "");
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset ||
        ec == asio::error::operation_aborted || ec == http::error::partial_message)
      return close();
    fail(400, "");
  }

  // Answers with the refusal and closes.
  void fail(int status, const std::string& text) {
    release_body();
    keep_alive_ = false;
    HttpResponse res;
    res.text(status, text.empty() ? status_text(status) : text);
    if (request_.method.empty()) request_.method = "-";
    if (request_.path.empty()) request_.path = "-";
    // The rest of the request is not read: the connection ends after this.
    reply_ = {};
    reply_.version(11);
    body_ = res.body;
    reply_.result(static_cast<unsigned>(status));
    reply_.set(http::field::content_type, res.content_type);
    reply_.content_length(body_->size());
    reply_.body() = {body_->data(), body_->size()};
    reply_.keep_alive(false);
    log(status, body_->size());
    stream_.expires_after(5s);
    http::async_write(stream_, reply_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->close();
      self->linger();
    });
  }

  // Ends the sending side and drops what still comes for a while, then
  // closes: closing with unread bytes would reset the connection and could
  // destroy the reply before the client read it.
  void linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(kDrainTime);
    drain_.resize(4096);
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code e, size_t n) {
      self->drained_ += n;
      if (e || self->drained_ > kMaxDrainBytes) return self->close();
      self->linger_more();
    });
  }
  void linger_more() {
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code e, size_t n) {
      self->drained_ += n;
      if (e || self->drained_ > kMaxDrainBytes) return self->close();
      self->linger_more();
    });
  }

  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  void release_body() {
    if (reserved_ > 0) service_.body_bytes -= reserved_;
    reserved_ = 0;
  }

  void log(int status, size_t bytes) {
    if (!service_.log) return;
    if (request_.client.empty()) request_.client = peer_;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    service_.log(request_, status, bytes, ms);
  }

  beast::tcp_stream stream_;
  HttpService& service_;
  asio::thread_pool& workers_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpRequest request_;
  http::response<http::span_body<const char>> reply_;
  std::optional<http::response_serializer<http::span_body<const char>>> serializer_;
  std::shared_ptr<const std::string> body_;
  std::string peer_;
  std::vector<char> drain_;
  size_t drained_ = 0;
  Clock::time_point started_ = Clock::now();
  long long reserved_ = 0;
  unsigned version_ = 11;
  bool keep_alive_ = false;
  int served_ = 0;
};

}  // namespace

HttpListener::HttpListener(HttpService& service, int io_threads, int workers)
    : service_(service), workers_(static_cast<size_t>(std::max(1, workers))) {
  for (int i = 0; i < std::max(1, io_threads); ++i) loops_.push_back(std::make_unique<asio::io_context>(1));
}

HttpListener::~HttpListener() {
  stop();
  workers_.join();
}

int HttpListener::bind(const std::string& address, int port) {
  tcp::endpoint ep(asio::ip::make_address(address), static_cast<unsigned short>(port));
  acceptor_ = std::make_unique<tcp::acceptor>(*loops_[0]);
  acceptor_->open(ep.protocol());
  // Only SO_REUSEADDR: no second process may bind the same port.
  acceptor_->set_option(tcp::acceptor::reuse_address(true));
  acceptor_->bind(ep);
  // A burst of new clients waits in the kernel's queue (it caps this at
  // net.core.somaxconn) instead of being dropped.
  acceptor_->listen(1024);
  return acceptor_->local_endpoint().port();
}

void HttpListener::accept() {
  auto& loop = *loops_[next_loop_++ % loops_.size()];
  acceptor_->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_->is_open()) return;
    if (!ec) {
      if (service_.connections.load() >= service_.max_connections) {
        socket.close(ec);
      } else {
        std::make_shared<Connection>(std::move(socket), service_, workers_)->start();
      }
    } else if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space) {
      // Out of file descriptors: wait a little instead of spinning.
      auto timer = std::make_shared<asio::steady_timer>(*loops_[0], 50ms);
      timer->async_wait([this, timer](beast::error_code) { accept(); });
      return;
    }
    accept();
  });
}

void HttpListener::run() {
  std::vector<std::thread> threads;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  for (auto& l : loops_) work.push_back(asio::make_work_guard(*l));
  asio::post(*loops_[0], [this] { accept(); });
  for (size_t i = 1; i < loops_.size(); ++i) threads.emplace_back([this, i] { loops_[i]->run(); });
  loops_[0]->run();
  for (auto& t : threads) t.join();
}

void HttpListener::stop() {
  for (auto& l : loops_) l->stop();
}

}  // namespace mk::server
