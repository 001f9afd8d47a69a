// The two candidate HTTP layers, each as the smallest server that answers
// like the library: "/small" a one-byte reply (a like), anything else a
// body of BYTES bytes (the packed collection). run.sh's "layers" part loads
// both with the same clients, to choose between them by measuring.
//
//   http_layer_probe beast PORT BYTES THREADS
//   http_layer_probe mhd PORT BYTES THREADS
#include <microhttpd.h>
#include <utility>  // before Asio: its coroutine header of Boost 1.74 uses std::exchange
#include <signal.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string big;

// Beast on Asio: one read deadline for the whole request, a header cap,
// TCP_NODELAY, keep-alive with pipelining from the read buffer.
class BeastSession : public std::enable_shared_from_this<BeastSession> {
 public:
  explicit BeastSession(tcp::socket s) : stream_(std::move(s)) {}
  void start() {
    stream_.socket().set_option(tcp::no_delay(true));
    read();
  }

 private:
  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
  }
  void read() {
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    parser_->body_limit(4096);
    stream_.expires_after(std::chrono::seconds(10));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->close();
      self->answer();
    });
  }
  void answer() {
    auto& req = parser_->get();
    res_ = {};
    res_.version(req.version());
    res_.keep_alive(req.keep_alive());
    res_.result(http::status::ok);
    res_.set(http::field::content_type, "text/plain");
    static const char one[] = "1";
    if (req.target() == "/small")
      res_.body() = {one, 1};
    else
      res_.body() = {big.data(), big.size()};
    res_.prepare_payload();
    stream_.expires_after(std::chrono::seconds(30));
    http::async_write(stream_, res_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec || !self->res_.keep_alive()) return self->close();
      self->read();
    });
  }
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::span_body<const char>> res_;
};

// One io_context a thread, each connection on one of them in turn: no
// reactor shared between threads.
void accept(tcp::acceptor& a, std::vector<std::unique_ptr<asio::io_context>>& ios, size_t next) {
  a.async_accept(*ios[next % ios.size()], [&a, &ios, next](beast::error_code ec, tcp::socket s) {
    if (!ec) std::make_shared<BeastSession>(std::move(s))->start();
    accept(a, ios, next + 1);
  });
}

int run_beast(int port, int threads) {
  std::vector<std::unique_ptr<asio::io_context>> ios;
  for (int i = 0; i < threads; ++i) ios.push_back(std::make_unique<asio::io_context>(1));
  tcp::acceptor a(*ios[0], {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  a.listen(1024);
  accept(a, ios, 0);
  std::vector<std::thread> pool;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  for (auto& io : ios) work.push_back(asio::make_work_guard(*io));
  for (int i = 1; i < threads; ++i) pool.emplace_back([&, i] { ios[static_cast<size_t>(i)]->run(); });
  ios[0]->run();
  return 0;
}

MHD_Result mhd_answer(void*, MHD_Connection* c, const char* url, const char*, const char*, const char*, size_t* size,
                      void** state) {
  if (*state == nullptr) {  // headers only: the body (none here) comes next
    static int marker;
    *state = &marker;
    return MHD_YES;
  }
  (void)size;
  bool small = std::strcmp(url, "/small") == 0;
  MHD_Response* r = small ? MHD_create_response_from_buffer(1, const_cast<char*>("1"), MHD_RESPMEM_PERSISTENT)
                          : MHD_create_response_from_buffer(big.size(), big.data(), MHD_RESPMEM_PERSISTENT);
  MHD_add_response_header(r, "Content-Type", "text/plain");
  MHD_Result ok = MHD_queue_response(c, MHD_HTTP_OK, r);
  MHD_destroy_response(r);
  return ok;
}

// libmicrohttpd: epoll, a pool of threads, its own limits (16 KiB a
// connection, an idle timeout of 10 s).
int run_mhd(int port, int threads) {
  MHD_Daemon* d = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG, static_cast<uint16_t>(port),
                                   nullptr, nullptr, &mhd_answer, nullptr, MHD_OPTION_THREAD_POOL_SIZE,
                                   static_cast<unsigned>(threads), MHD_OPTION_CONNECTION_TIMEOUT, 10u,
                                   MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(16 * 1024),
                                   MHD_OPTION_CONNECTION_LIMIT, 20000u, MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
                                   MHD_OPTION_END);
  if (!d) return 1;
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGINT);
  sigaddset(&s, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  int sig = 0;
  sigwait(&s, &sig);
  MHD_stop_daemon(d);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: http_layer_probe beast|mhd PORT BYTES THREADS\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  big.assign(static_cast<size_t>(std::stoul(argv[3])), 'z');
  int port = std::stoi(argv[2]), threads = std::stoi(argv[4]);
  return std::string(argv[1]) == "beast" ? run_beast(port, threads) : run_mhd(port, threads);
}
