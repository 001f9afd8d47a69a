// The desktop network against a small HTTP server on this machine: replies
// arrive through poll() with their handles, downloads land whole or not at
// all, failures are reported, never thrown.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/sdl/curl_net.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

// Answers each connection by its request path; keeps what it was sent.
class TinyServer {
 public:
  // One prepared answer. The delay is spent before anything is sent, so a client sees silence
  // first and then the whole reply.
  struct Reply {
    int status = 200;
    std::string body;
    int delay_ms = 0;
    std::string headers;  // more header lines, each ending in "\r\n"
  };
  // The socket is already listening when the thread starts, so a client may connect as soon as the
  // constructor returns, even before the first accept().
  TinyServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so parallel test runs do not collide. getsockname()
    // below reads back which one it chose.
    a.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 16);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // Waits for every answer in progress: a delayed one is cut short.
  ~TinyServer() {
    {
      // The flag is set under the mutex so that a delayed answer cannot miss it between testing
      // its condition and going to sleep.
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    wake_.notify_all();
    // Shutting down the listening socket makes a blocked accept() return with an error on Linux,
    // which ends serve(). Without it the join below could wait forever.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    // The accepting thread goes first because it is the one that adds to answers_. Once it has
    // ended, the vector can be walked without the lock.
    thread_.join();
    for (auto& t : answers_) t.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The key is the path exactly as it appears in the request line, with its leading slash and any
  // query. Setting the same path again replaces the earlier reply.
  void on(const std::string& path, Reply r) {
    std::lock_guard<std::mutex> l(m_);
    replies_[path] = std::move(r);
  }
  // Returns a copy made under the lock, so a test can walk it while answers are still being
  // recorded.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> l(m_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) break;
      std::lock_guard<std::mutex> l(m_);
      // Each connection gets its own thread, so a reply with a long delay does not hold up the
      // others.
      answers_.emplace_back([this, c] { answer(c); });
    }
  }
  void answer(int c) {
    std::string req;
    char buf[4096];
    // Stays npos until the blank line after the headers has arrived, then holds the full request
    // size. With the blank line at 100 and a body of 7 bytes it becomes 100 + 4 + 7 = 111.
    size_t need = std::string::npos;
    while (true) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
      size_t head = req.find("\r\n\r\n");
      if (head != std::string::npos && need == std::string::npos) {
        size_t cl = req.find("Content-Length: ");
        // 16 is the length of the header name with its colon and space. A request without that
        // header, such as a plain GET, counts as having no body.
        size_t len = cl == std::string::npos ? 0 : std::stoul(req.substr(cl + 16));
        need = head + 4 + len;
      }
      // A POST body may arrive in a later packet than its headers, so reading goes on until the
      // whole size is there.
      if (need != std::string::npos && req.size() >= need) break;
    }
    // The path lies between the first two spaces: "GET /slow HTTP/1.1" gives "/slow".
    std::string path = req.substr(req.find(' ') + 1);
    path = path.substr(0, path.find(' '));
    // This is what a path with no prepared reply gets, and some tests ask for such a path on
    // purpose.
    Reply r{404, "no such page", 0, ""};
    {
      // The request is recorded before any delay, so it shows up in requests() while its reply is
      // still pending. The reply is copied out so that the lock need not be held while sending.
      std::lock_guard<std::mutex> l(m_);
      requests_.push_back(req);
      if (auto it = replies_.find(path); it != replies_.end()) r = it->second;
    }
    if (r.delay_ms) {
      std::unique_lock<std::mutex> l(m_);
      // Waiting releases the mutex, so other answers can go on. The condition covers spurious
      // wake-ups and lets the destructor end a long delay early.
      wake_.wait_for(l, std::chrono::milliseconds(r.delay_ms), [this] { return stop_.load(); });
    }
    // Extra headers are placed before the line that ends the header block, so each must bring its
    // own line end. The length is that of the body alone.
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                      std::to_string(r.body.size()) + "\r\n" + r.headers + "Connection: close\r\n\r\n" + r.body;
    size_t sent = 0;
    // send() may take just part of a large body, so the rest is offered again. MSG_NOSIGNAL turns
    // a client that has hung up, as one may after its size cap or time limit, into an error return
    // instead of a signal that would kill the test program.
    while (sent < out.size()) {
      ssize_t n = send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    close(c);
  }

  int fd_ = -1;
  int port_ = 0;
  // Atomic because serve() reads it without holding the mutex.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> answers_;
  std::mutex m_;
  std::condition_variable wake_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
};

class CurlNetTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so the server has its port and the storage
  // exists before net is given them. Destruction runs the other way: net goes while both are still
  // alive. Keep that order when adding members.
  CurlNetTest() : storage(dir.path() / "st", dir.path() / "app"), net(storage, server.url() + "/") {}

  // Polls like the frame loop until `done` or a generous limit.
  template <class Pred>
  std::vector<AsyncEvent> poll_until(Pred done) {
    std::vector<AsyncEvent> all;
    // At most 1000 rounds with a 5 ms sleep, about five seconds. Running out of rounds is not
    // reported: the events so far are returned, and the caller has to check that the one it needs
    // is among them.
    for (int i = 0; i < 1000 && !done(all); ++i) {
      std::vector<AsyncEvent> got;
      net.poll(got);
      all.insert(all.end(), got.begin(), got.end());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return all;
  }
  static bool has_final(const std::vector<AsyncEvent>& evs, Handle h) {
    // An http request is over with its single event, while a download also sends progress events,
    // so for those just the finished one counts.
    for (const auto& e : evs)
      if (e.handle == h && (e.kind == AsyncKind::http || e.finished)) return true;
    return false;
  }

  TempDir dir;
  TinyServer server;
  Storage storage;
  sdl::CurlNet net;
};

TEST_F(CurlNetTest, GetAndPostRepliesCarryTheirHandles) {
  server.on("/lastupdate.php?hash=1", {200, "42", 0, ""});
  server.on("/like.php", {200, "ok", 0, ""});
  Handle g = net.http_get("/lastupdate.php?hash=1");
  // The text mixes a two-byte UTF-8 letter with a space. The server must see it as %D8%A3%20b,
  // which is checked on the raw request below.
  Handle p = net.http_post("like.php", "id=7&name=" + url_encode("أ b"));
  Handle missing = net.http_get("nothing.php");
  EXPECT_NE(g, p);
  auto evs = poll_until([&](const auto& e) {
    return has_final(e, g) && has_final(e, p) && has_final(e, missing);
  });
  std::map<Handle, AsyncEvent> by;
  // A later event for the same handle replaces an earlier one, so the map ends up with the last
  // word on each request.
  for (const auto& e : evs) by[e.handle] = e;
  ASSERT_EQ(by.count(g), 1u);
  EXPECT_TRUE(by[g].completed);
  EXPECT_EQ(by[g].status, 200);
  EXPECT_EQ(by[g].body, "42");
  EXPECT_EQ(by[p].kind, AsyncKind::http);
  EXPECT_EQ(by[p].body, "ok");
  EXPECT_TRUE(by[missing].completed);  // a reply, if not a happy one
  EXPECT_EQ(by[missing].status, 404);

  bool saw_post = false;
  // Requests run side by side and may be recorded in a different order from the calls, so the POST
  // is searched for instead of expected at a fixed place.
  for (const auto& r : server.requests())
    if (r.rfind("POST /like.php", 0) == 0) {
      saw_post = true;
      EXPECT_NE(r.find("application/x-www-form-urlencoded"), std::string::npos);
      EXPECT_NE(r.find("\r\n\r\nid=7&name=%D8%A3%20b"), std::string::npos);
    }
  EXPECT_TRUE(saw_post);
}

TEST_F(CurlNetTest, NoServerMeansNotCompleted) {
  // A port nobody listens on.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The system picks a free port, its number is noted and the socket is closed without ever
  // listening, so a connection there is refused.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(fd);
  sdl::CurlNet off(storage, "http://127.0.0.1:" + std::to_string(port));
  Handle h = off.http_get("x");
  Handle d = off.download("x", "file.bin", kMaxSheetBytes);
  std::vector<AsyncEvent> all;
  for (int i = 0; i < 1000 && !(has_final(all, h) && has_final(all, d)); ++i) {
    // The same vector is handed over in each round, so the loop counts on poll() adding to it: the
    // two final events may come in different rounds.
    off.poll(all);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(has_final(all, h));
  for (const auto& e : all) {
    if (e.handle == h || e.finished) {
      EXPECT_FALSE(e.completed);
    }
  }
  EXPECT_FALSE(storage.exists("file.bin"));
}

TEST_F(CurlNetTest, DownloadReportsProgressAndLandsWhole) {
  // 3 << 20 is 3145728 bytes, big enough to arrive in many pieces.
  std::string big(3 << 20, 'x');
  // A changing letter at every 997th byte makes a lost or swapped piece show up in the comparison,
  // which a run of equal bytes would hide.
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  server.on("/pack.zip", {200, big, 0, ""});
  Handle h = net.download("pack.zip", "notat1/pack.zip", kMaxCollectionBytes);
  std::vector<AsyncEvent> evs;
  int progress = 0;
  // Starting below zero lets a first progress report of 0 bytes pass.
  long long last = -1;
  for (int i = 0; i < 1000 && !has_final(evs, h); ++i) {
    std::vector<AsyncEvent> got;
    net.poll(got);
    for (const auto& e : got) {
      ASSERT_EQ(e.handle, h);
      EXPECT_EQ(e.kind, AsyncKind::download);
      if (!e.finished) {
        ++progress;
        EXPECT_GE(e.bytes, last);  // never goes back
        last = e.bytes;
      }
    }
    // Until it is whole, the destination does not exist.
    if (!has_final(got, h)) {
      EXPECT_FALSE(storage.exists("notat1/pack.zip"));
    }
    evs.insert(evs.end(), got.begin(), got.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GE(progress, 1);
  ASSERT_TRUE(evs.back().finished);
  EXPECT_TRUE(evs.back().completed);
  EXPECT_EQ(evs.back().bytes, static_cast<long long>(big.size()));
  EXPECT_EQ(storage.read_text("notat1/pack.zip"), big);
  // No temporary file is left beside it.
  int files = 0;
  // A leftover partial file would make this count 2.
  for (auto& f : std::filesystem::directory_iterator(storage.root() / "notat1")) (void)f, ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(CurlNetTest, FailedDownloadsLeaveTheOldFile) {
  ASSERT_TRUE(storage.write_text("list.txt", "old"));
  // Three ways to fail: a page the server lacks, a destination outside the storage folder, and an
  // empty destination. Each still returns a handle and reports its failure through poll(). A 404
  // fails a download, although for a plain GET it is a completed reply.
  Handle missing = net.download("gone.txt", "list.txt", kMaxSheetBytes);
  Handle outside = net.download("gone.txt", "../escape.txt", kMaxSheetBytes);
  Handle folder = net.download("gone.txt", "", kMaxSheetBytes);
  auto evs = poll_until([&](const auto& e) {
    return has_final(e, missing) && has_final(e, outside) && has_final(e, folder);
  });
  for (const auto& e : evs) {
    if (e.finished) {
      EXPECT_FALSE(e.completed) << e.handle;
    }
  }
  EXPECT_EQ(storage.read_text("list.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.txt"));
}

TEST_F(CurlNetTest, RequestsDoNotWaitForTheServer) {
  // The 400 ms delay leaves room for the first poll() and the in_flight() check to run before any
  // reply can exist.
  server.on("/slow", {200, "late", 400, ""});
  Handle h = net.http_get("slow");
  std::vector<AsyncEvent> got;
  net.poll(got);  // returns with nothing yet, the server still sleeps
  EXPECT_FALSE(has_final(got, h));
  EXPECT_EQ(net.in_flight(), 1);
  auto evs = poll_until([&](const auto& e) { return has_final(e, h); });
  ASSERT_TRUE(has_final(evs, h));
  EXPECT_EQ(evs.back().body, "late");
  // The request is counted until its final event has been handed out, then the count returns to
  // zero.
  EXPECT_EQ(net.in_flight(), 0);
}

// The request line on the wire keeps the path exactly, doubled slashes too.
TEST_F(CurlNetTest, PathsGoOnTheWireAsGiven) {
  server.on("//quvinet//update102.zip", {200, "zip", 0, ""});
  server.on("/quvinet/lastmm.php", {200, "2024", 0, ""});
  // The fixture's server address ends in a slash and this path starts with two, yet exactly two
  // must reach the server, neither merged into one nor grown to three.
  Handle d = net.download("//quvinet//update102.zip", "update102.zip", kMaxCollectionBytes);
  Handle g = net.http_get("/quvinet/lastmm.php");
  auto evs = poll_until([&](const auto& e) { return has_final(e, d) && has_final(e, g); });
  EXPECT_EQ(storage.read_text("update102.zip"), "zip");
  std::vector<std::string> lines;
  for (const auto& r : server.requests()) lines.push_back(r.substr(0, r.find("\r\n")));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "GET //quvinet//update102.zip HTTP/1.1"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "GET /quvinet/lastmm.php HTTP/1.1"), lines.end());
}

// Replies and downloads past their cap fail and leave nothing behind.
TEST_F(CurlNetTest, RepliesAndDownloadsPastTheirCapFail) {
  // An older sheet stands at the destination, so the test can tell a failed download that keeps it
  // from one that truncates it first.
  ASSERT_TRUE(storage.write_text("notat1/5.jpg", "old sheet"));
  server.on("/big", {200, std::string(5000, 'b'), 0, ""});
  Handle g = net.http_get("big", 1000);
  Handle p = net.http_post("big", "a=1", 1000);
  Handle d = net.download("big", "notat1/5.jpg", 1000);
  // The cap is inclusive: a body of 5000 bytes passes a cap of 5000, while the same body fails at
  // 1000.
  Handle fits = net.download("big", "notat1/6.jpg", 5000);
  auto evs = poll_until([&](const auto& e) {
    return has_final(e, g) && has_final(e, p) && has_final(e, d) && has_final(e, fits);
  });
  for (const auto& e : evs) {
    if ((e.handle == g || e.handle == p) || (e.handle == d && e.finished)) {
      EXPECT_FALSE(e.completed) << e.handle;
      // A reply over its cap hands out no partial body, so a caller cannot mistake a cut text for
      // a whole one.
      EXPECT_EQ(e.body, "");
    }
  }
  EXPECT_EQ(storage.read_text("notat1/5.jpg"), "old sheet");
  EXPECT_EQ(storage.read_text("notat1/6.jpg"), std::string(5000, 'b'));
  for (auto& f : std::filesystem::directory_iterator(storage.root() / "notat1"))
    EXPECT_FALSE(is_temp_name(f.path().filename().string())) << f.path();
}

// A link planted where the partial file could go is never written through:
// the partial file has a name nobody can guess and follows no link.
TEST_F(CurlNetTest, PlantedLinksAtPartialNamesAreNotFollowed) {
  const auto outside = dir.path() / "outside.txt";
  ASSERT_TRUE(write_file_atomic(outside, "untouched"));
  std::filesystem::create_directories(storage.root());
  // The links point at a real file outside the storage. Writing through any one of them would
  // change its text, which the check below would catch.
  for (const char* name : {"update102.zip.part1", "update102.zip.part", "update102.zip.tmp"})
    std::filesystem::create_symlink(outside, storage.root() / name);
  server.on("/u.zip", {200, "new bytes", 0, ""});
  Handle d = net.download("u.zip", "update102.zip", kMaxCollectionBytes);
  poll_until([&](const auto& e) { return has_final(e, d); });
  EXPECT_EQ(read_file(outside), "untouched");
  EXPECT_EQ(storage.read_text("update102.zip"), "new bytes");
}

// A POST carries the access value: a redirect of it is not followed; a GET
// follows its redirect.
TEST_F(CurlNetTest, PostsFollowNoRedirect) {
  server.on("/moved", {302, "", 0, "Location: /elsewhere\r\n"});
  server.on("/elsewhere", {200, "here", 0, ""});
  Handle p = net.http_post("moved", "hash=secret");
  auto evs = poll_until([&](const auto& e) { return has_final(e, p); });
  ASSERT_TRUE(has_final(evs, p));
  // The redirect itself is handed back as a completed reply with its own status, and the recorded
  // requests show that the target was never asked for.
  EXPECT_EQ(evs.back().status, 302);
  for (const auto& r : server.requests()) EXPECT_EQ(r.find("/elsewhere"), std::string::npos) << r;
  Handle g = net.http_get("moved");
  evs = poll_until([&](const auto& e) { return has_final(e, g); });
  ASSERT_TRUE(has_final(evs, g));
  EXPECT_EQ(evs.back().body, "here");
}

// A download that does not end by its time limit fails.
TEST_F(CurlNetTest, SlowDownloadsEndAtTheirTimeLimit) {
  sdl::NetSettings quick;
  // The limit is one second and the server waits three, so the limit is reached first. The polling
  // loop below allows about five seconds, enough to see the failure arrive.
  quick.download_timeout_s = 1;
  sdl::CurlNet limited(storage, server.url(), quick);
  server.on("/slow.zip", {200, "late", 3000, ""});
  Handle d = limited.download("slow.zip", "slow.zip", kMaxCollectionBytes);
  std::vector<AsyncEvent> all;
  for (int i = 0; i < 1000 && !has_final(all, d); ++i) {
    limited.poll(all);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(has_final(all, d));
  EXPECT_FALSE(all.back().completed);
  EXPECT_FALSE(storage.exists("slow.zip"));
}

TEST(CurlNetAddress, JoinsPathsOntoTheServerAddress) {
  TempDir d;
  Storage s(d.path(), d.path());
  sdl::CurlNet a(s, "http://example.org/lib/");
  EXPECT_EQ(a.url_of("x.php?a=1"), "http://example.org/lib/x.php?a=1");
  // One slash joins address and path, whether the path brings one or not. Further slashes are
  // kept, as the next case shows.
  EXPECT_EQ(a.url_of("/x.php"), "http://example.org/lib/x.php");
  EXPECT_EQ(a.url_of("//quvinet//update102.zip"), "http://example.org/lib//quvinet//update102.zip");
  // A full address is used as it is and the server address is left out.
  EXPECT_EQ(a.url_of("https://other.example/y"), "https://other.example/y");
  sdl::CurlNet local(s, "http://127.0.0.1:8377");
  EXPECT_TRUE(local.connected());
}

}  // namespace
}  // namespace mk::test
