// A library server started for a test: its own process on a free port, a
// fresh data folder, and a fresh database (a SQLite file, or a new database
// on the PostgreSQL server that MK_TEST_DATABASE_URL names).
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mk::test {

struct ProcessResult {
  int code = -1;
  std::string out;  // stdout and stderr together
};
// Runs a program to its end.
ProcessResult run_process(const std::vector<std::string>& args);

class ServerProcess {
 public:
  // extra: more settings options ("--admin-token", "...").
  explicit ServerProcess(std::vector<std::string> extra = {});
  // A second server process on the same data folder and database, on a
  // port of its own.
  ServerProcess(const ServerProcess& shared, const std::string& name);
  ~ServerProcess();
  ServerProcess& operator=(const ServerProcess&) = delete;

  void start();
  void stop();

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Client client() const;
  const std::filesystem::path& data() const { return data_; }
  // "sqlite" or "postgresql".
  std::string database_kind() const { return database_.empty() ? "sqlite" : "postgresql"; }
  // The server's log so far.
  std::string log() const;
  pid_t pid() const { return pid_; }
  // The database the processes share: a PostgreSQL address, or the SQLite
  // file in the data folder.
  std::string database_url() const;
  // The server process's resident memory, in KiB.
  long rss_kib() const;
  // Ends the process at once, as a crash would (kill -9).
  void crash();

  // maqamkeys-server COMMAND ... on the same data folder and database.
  ProcessResult command(std::vector<std::string> args) const;
  // The same, started and left running: its process id (its output goes
  // to the test's folder).
  pid_t start_command(std::vector<std::string> args) const;

 private:
  std::vector<std::string> settings() const;
  std::filesystem::path dir_, data_;
  std::string database_;
  std::vector<std::string> extra_;
  std::string name_ = "server";
  bool owns_dir_ = true;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A connection of its own to a server on 127.0.0.1, for the tests of the
// HTTP layer: bytes as they are sent, replies as they come.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  bool ok() const { return fd_ >= 0; }
  // false when the server closed or reset the connection.
  bool send(const std::string& bytes);
  // One whole reply (headers and a Content-Length body), within timeout_ms;
  // "" when none came (closed, or too late).
  std::string reply(int timeout_ms = 5000);
  // Whether the server closed the connection within timeout_ms (read
  // gives end of file or a reset).
  bool closed(int timeout_ms = 5000);

 private:
  int fd_ = -1;
  std::string pending_;
};

// The status code of a reply ("HTTP/1.1 200 OK ..."), -1 for none.
int reply_status(const std::string& reply);
// The body of a reply.
std::string reply_body(const std::string& reply);

// The text of a shipped song of the built-in collection (1 .. 5).
std::string builtin_song(int n);
// A small song document with the given title, instrument and maqam.
std::string song_document(const std::string& title, const std::string& instruments, const std::string& maqam);

}  // namespace mk::test
