/*
 * Starts, stops and kills server processes for the tests, runs the server's commands beside them,
 * and speaks raw HTTP over plain sockets. One settings list goes to the server and to its
 * commands, so both work on the same data folder and database. A start spawns the program and
 * polls for the port file it writes; the port can differ after each start, so clients and
 * connections have to be made anew. A raw connection keeps bytes it has read but not yet handed
 * out, which lets several replies that arrive together be taken one by one.
 */
#include "tests/server/server_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace mk::test {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty text, the same as an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The first argument must be a path, since execv does not search PATH. The caller has to wait for
// the returned process.
pid_t spawn(const std::vector<std::string>& args, const fs::path& output) {
  pid_t pid = fork();
  if (pid == 0) {
    // Appending keeps the log of earlier starts when a server is restarted, and lets several
    // commands share one file.
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves out the parent's exit handlers and buffered
    // output, which the child has copies of; run_process then reports code 127.
    _exit(127);
  }
  return pid;
}

fs::path fresh_dir() {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("mk-server-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

// A new, empty database on the PostgreSQL server of MK_TEST_DATABASE_URL
// (which names its maintenance database); "" when the variable is not set.
std::string fresh_postgres_database() {
  const char* base = std::getenv("MK_TEST_DATABASE_URL");
  if (!base || !*base) return "";
  static std::atomic<int> n{0};
  std::random_device rd;
  std::string name = "mk_test_" + std::to_string(getpid()) + "_" + std::to_string(n++) + "_" + std::to_string(rd() % 100000);
  pqxx::connection c(base);
  // PostgreSQL refuses CREATE DATABASE inside a transaction block.
  pqxx::nontransaction w(c);
  w.exec("CREATE DATABASE " + w.quote_name(name));
  std::string url = base;
  // Only the name between the last slash and the query is exchanged: host/postgres?x=1 becomes
  // host/mk_test_71_0_5?x=1.
  size_t slash = url.rfind('/');
  size_t query = url.find('?', slash);
  return url.substr(0, slash + 1) + name + (query == std::string::npos ? "" : url.substr(query));
}

// A server that refuses a body closes the connection while the client is
// still sending: the write fails instead of ending the test.
const bool kIgnoreSigpipe = [] {
  // Runs before main, so it holds for each test. Ignored signals stay ignored through execv, so
  // spawned programs inherit this too.
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace

ProcessResult run_process(const std::vector<std::string>& args) {
  fs::path out = fresh_dir() / "out";
  pid_t pid = spawn(args, out);
  int status = 0;
  waitpid(pid, &status, 0);
  ProcessResult r;
  // A program ended by a signal has no exit code and gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(out);
  std::error_code ec;
  fs::remove_all(out.parent_path(), ec);
  return r;
}

ServerProcess::ServerProcess(std::vector<std::string> extra) : extra_(std::move(extra)) {
  dir_ = fresh_dir();
  data_ = dir_ / "data";
  database_ = fresh_postgres_database();
  start();
}

// The folder still belongs to shared, which must outlive this server. The name must differ from
// the first server's, because the port file and the log are named after it.
ServerProcess::ServerProcess(const ServerProcess& shared, const std::string& name)
    : dir_(shared.dir_), data_(shared.data_), database_(shared.database_), extra_(shared.extra_), name_(name),
      owns_dir_(false) {
  start();
}

ServerProcess::~ServerProcess() {
  stop();
  std::error_code ec;
  if (owns_dir_) fs::remove_all(dir_, ec);
}

std::vector<std::string> ServerProcess::settings() const {
  std::vector<std::string> s = {"--data", data_.string(), "--config", (dir_ / "none.ini").string()};
  if (!database_.empty()) {
    s.push_back("--database");
    s.push_back(database_);
  }
  s.insert(s.end(), extra_.begin(), extra_.end());
  return s;
}

void ServerProcess::start() {
  std::ofstream(dir_ / "none.ini") << "[server]\n";
  fs::path port_file = dir_ / (name_ + ".port");
  // A port file left from an earlier start would end the wait below at once and give the old port.
  fs::remove(port_file);
  std::vector<std::string> args = {MK_SERVER_BIN, "serve", "--port", "0", "--port-file", port_file.string()};
  for (const auto& s : settings()) args.push_back(s);
  pid_ = spawn(args, dir_ / (name_ + ".log"));
  // 1000 steps of 10 ms: the server has about 10 seconds to write its port.
  for (int i = 0; i < 1000 && !fs::exists(port_file); ++i) {
    int status = 0;
    // WNOHANG only looks. A server that has already ended is reaped here, and the test fails at
    // once with its log instead of after the full wait.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the server ended at start: " + log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!fs::exists(port_file)) throw std::runtime_error("the server did not start: " + log());
  port_ = std::stoi(slurp(port_file));
}

void ServerProcess::stop() {
  // Needed before kill: a process id of -1 would signal every process the user may signal, and 0
  // the test's own group.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

httplib::Client ServerProcess::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_connection_timeout(5, 0);
  c.set_read_timeout(10, 0);
  return c;
}

std::string ServerProcess::log() const { return slurp(dir_ / (name_ + ".log")); }

std::string ServerProcess::database_url() const { return database_.empty() ? (data_ / "server.db").string() : database_; }

long ServerProcess::rss_kib() const {
  std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  // A line such as "VmRSS:   5120 kB" gives 5120: stol skips the blanks and stops at the unit.
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void ServerProcess::crash() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // Once the killed process is reaped it is gone for good, so start() can follow directly.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

RawConnection::RawConnection(int port) {
  // Close-on-exec keeps spawned programs from holding a copy of the socket, which would leave the
  // connection open after it is closed here.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  size_t at = 0;
  while (fd_ >= 0 && at < bytes.size()) {
    // send may take only part of the bytes, so the loop goes on from there. Success means the
    // system took them, not that the server read them.
    ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

std::string RawConnection::reply(int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t head = pending_.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t length = 0;
      std::string lower = pending_.substr(0, head);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The leading line break ties the match to the start of a header line; with it the searched
      // text is 17 characters long, hence the offset. Without this header the length stays 0 and
      // the reply ends at the blank line, as "100 Continue" does.
      size_t cl = lower.find("\r\ncontent-length:");
      if (cl != std::string::npos) length = std::stoul(lower.substr(cl + 17));
      if (pending_.size() >= head + 4 + length) {
        std::string out = pending_.substr(0, head + 4 + length);
        // Only this reply is taken out; the start of a following one stays for the next call.
        pending_.erase(0, out.size());
        return out;
      }
    }
    // The time left is worked out anew from one fixed end, so a reply that trickles in cannot
    // stretch the timeout.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (fd_ < 0 || left <= 0) return "";
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return "";
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return "";
    pending_.append(buf, static_cast<size_t>(n));
  }
}

bool RawConnection::closed(int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (fd_ < 0) return true;
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return true;
    // Bytes that arrive while waiting for the close are kept, so reply() can still return them.
    pending_.append(buf, static_cast<size_t>(n));
  }
}

int reply_status(const std::string& reply) {
  // "HTTP/1.1 200" is 12 characters, with the code at positions 9 to 11.
  if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return -1;
  return std::stoi(reply.substr(9, 3));
}

std::string reply_body(const std::string& reply) {
  size_t head = reply.find("\r\n\r\n");
  return head == std::string::npos ? "" : reply.substr(head + 4);
}

ProcessResult ServerProcess::command(std::vector<std::string> args) const {
  args.insert(args.begin(), MK_SERVER_BIN);
  for (const auto& s : settings()) args.push_back(s);
  return run_process(args);
}

pid_t ServerProcess::start_command(std::vector<std::string> args) const {
  args.insert(args.begin(), MK_SERVER_BIN);
  for (const auto& s : settings()) args.push_back(s);
  return spawn(args, dir_ / "commands.log");
}

std::string builtin_song(int n) { return slurp(fs::path(MK_COLLECTION_SRC) / "shareFile0/arb" / (std::to_string(n) + ".ini")); }

// The texts go in as they are, so a line break in one of them would begin a new line of the
// document.
std::string song_document(const std::string& title, const std::string& instruments, const std::string& maqam) {
  return "[Keis]\n0-0=100\n0-1=400\n4-2=700\n4-3=1000\n[Tool]\nMusic Mkam=" + maqam + "\nMusic InstroName=" + instruments +
         "\n[Prefs]\nMusic Row=4\nMusic Keis=2\nMusic Time=1\nMusic Name=" + title + "\n[Piano_2.0]\nVersion=v2.0\n";
}

}  // namespace mk::test
