// Three server processes on one PostgreSQL behind haproxy (the deployment
// of server/README.md): one killed under load loses no acknowledged like,
// all three serve the same stamp and collection within a second of a
// publication, and a review session signed in on one holds on the others
// until sign-out ends it on all. Runs on PostgreSQL only.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "platform/storage.h"
#include "storage/song_document.h"
#include "tests/server/server_harness.h"

namespace mk::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Goes unescaped into the login form body as well as onto the server command line, so it keeps to
// letters, digits and hyphens.
const std::string kToken = "cluster-review-token-42";

// Binds a loopback socket to port 0 so that the kernel picks an unused port, reads the number back
// with getsockname and closes the socket so that another process can bind it.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Returns an empty string when neither path exists; the test asserts on that before it builds a
// Haproxy.
std::string find_haproxy() {
  for (const char* p : {"/usr/sbin/haproxy", "/usr/bin/haproxy"})
    if (fs::exists(p)) return p;
  return "";
}

// haproxy in front of the servers, in the foreground as a child.
class Haproxy {
 public:
  Haproxy(const std::vector<int>& ports, const fs::path& dir) {
    port_ = free_port();
    std::ofstream cfg(dir / "haproxy.cfg");
    // With redispatch, a connection that a dead server refuses is retried on another one.
    // forwardfor passes the client address on, which goes with the --trusted-proxies setting of
    // the servers.
    cfg << "global\n  maxconn 2000\ndefaults\n  mode http\n  timeout connect 1s\n  timeout client 10s\n"
           "  timeout server 10s\n  retries 3\n  option redispatch\n  option forwardfor\n"
           "frontend app\n  bind 127.0.0.1:" << port_ << "\n  default_backend servers\n"
           "backend servers\n  balance roundrobin\n  option httpchk GET /quvinet/lastmm.php\n";
    // Checks run every 200 ms, and a single result takes a server out or brings it back, so both
    // changes fit into the 800 ms phases of the test.
    for (size_t i = 0; i < ports.size(); ++i)
      cfg << "  server s" << i << " 127.0.0.1:" << ports[i] << " check inter 200 fall 1 rise 1\n";
    // Flushes the file before the fork; haproxy reads it as soon as it starts.
    cfg.close();
    // Both strings are built before the fork, leaving the child only system calls to make before
    // exec.
    std::string bin = find_haproxy(), conf = (dir / "haproxy.cfg").string();
    pid_ = fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      // -db keeps haproxy in the foreground, so pid_ stays the process that the destructor signals
      // and reaps.
      execl(bin.c_str(), bin.c_str(), "-db", "-f", conf.c_str(), static_cast<char*>(nullptr));
      // Reached only if exec failed; _exit skips the exit handlers and stdio buffers copied from
      // the test process.
      _exit(127);
    }
    // Waits until a request gets through the proxy to a live server, with up to 300 tries 20 ms
    // apart.
    for (int i = 0; i < 300; ++i) {
      httplib::Client c("127.0.0.1", port_);
      if (auto r = c.Get("/quvinet/lastmm.php"); r && r->status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Haproxy() {
    kill(pid_, SIGTERM);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Gives the bare pair to send back as a Cookie header: "mk_admin=3fa; Path=/" becomes
// "mk_admin=3fa". A failed request and a missing cookie both give an empty string.
std::string cookie_of(const httplib::Result& r) {
  std::smatch m;
  // Needs a name, because the match results point into this string.
  std::string h = r ? r->get_header_value("Set-Cookie") : "";
  return std::regex_search(h, m, std::regex("mk_admin=([0-9a-f]+)")) ? "mk_admin=" + m[1].str() : "";
}

TEST(ServerCluster, ThreeProcessesBehindHaproxyServeOneLibrary) {
  // A missing database skips the test, while a missing haproxy fails it.
  if (!std::getenv("MK_TEST_DATABASE_URL")) GTEST_SKIP() << "PostgreSQL only (with_postgres.sh)";
  ASSERT_NE(find_haproxy(), "") << "haproxy is not installed (scripts/install-deps.sh)";
  std::vector<std::string> settings = {"--likes-per-minute", "0", "--uploads-per-hour", "0", "--admin-token", kToken,
                                       "--trusted-proxies", "127.0.0.1", "--threads", "16"};
  ServerProcess a(settings);
  // Both are built from a, so a is declared first and destroyed last.
  ServerProcess b(a, "b"), c(a, "c");
  std::vector<ServerProcess*> servers = {&a, &b, &c};
  Haproxy proxy({a.port(), b.port(), c.port()}, a.data().parent_path());

  // Likes through the proxy; one server is killed under the load and
  // started again.
  constexpr int kSongs = 20;
  // Indexed by song number from 1 to kSongs; slot 0 stays unused.
  std::vector<long long> acked(kSongs + 1, 0);
  std::mutex m;
  std::atomic<bool> stop{false};
  std::atomic<long long> failed{0};
  std::vector<std::thread> likers;
  for (int t = 0; t < 8; ++t)
    likers.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", proxy.port());
      // Bounds a request caught by the kill, so that the thread gets back to checking stop.
      client.set_read_timeout(5, 0);
      for (int i = 0; !stop; ++i) {
        // 7 and 20 share no factor, so 20 requests in a row touch all 20 songs: thread 3 starts
        // with 4, 11, 18, 5.
        int song = (i * 7 + t) % kSongs + 1;
        auto r = client.Post("/quvinet/db/addscorequvi0.php", "name=" + std::to_string(song) + "&hash=12345",
                             "application/x-www-form-urlencoded");
        // Only a 200 counts as acknowledged. A like that was stored but whose reply got lost lands
        // in failed.
        if (r && r->status == 200) {
          std::lock_guard lock(m);
          ++acked[static_cast<size_t>(song)];
        } else {
          ++failed;
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  b.crash();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  b.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  stop = true;
  // After the join no like is in flight, and acked can be read without the lock.
  for (auto& t : likers) t.join();
  // Asks a directly, so likes taken by b before its crash must have reached the shared database to
  // be counted.
  httplib::Client direct("127.0.0.1", a.port());
  auto counts = direct.Post("/quvinet/db/displayquviN.php", "hash=12345&limit=" + std::to_string(kSongs) + "&onlinee=0",
                            "application/x-www-form-urlencoded");
  ASSERT_TRUE(counts);
  // For one song the reply has the form "1,__"; cutting at "__" leaves the comma-separated counts
  // in song order.
  auto list = split_load(",", counts->body.substr(0, counts->body.find("__")), true);
  ASSERT_EQ(list.size(), static_cast<size_t>(kSongs));
  long long lost = 0, total = 0;
  for (int s = 1; s <= kSongs; ++s) {
    long long n = std::stoll(list[static_cast<size_t>(s - 1)]);
    // Only a shortfall counts: 50 acknowledged and 48 stored adds 2, while 51 stored adds 0, so a
    // surplus on one song can't hide a loss on another.
    lost += std::max(0LL, acked[static_cast<size_t>(s)] - n);
    total += acked[static_cast<size_t>(s)];
  }
  // Without real load, the zero loss below would prove nothing.
  EXPECT_GT(total, 100);
  EXPECT_EQ(lost, 0) << total << " acknowledged, " << failed << " failed";

  // A publication: every server serves the new stamp and the same
  // collection within a second.
  httplib::Client via("127.0.0.1", proxy.port());
  ASSERT_EQ(via.Post("/quvinet/songs/bintofile.php?", "string=" + encode_base64(builtin_song(1)) + "&name=1.ini",
                     "application/x-www-form-urlencoded")
                ->body,
            "1");
  // Each server has the empty collection in memory first.
  for (auto* s : servers) ASSERT_EQ(s->client().Get("/quvinet/update102.zip")->status, 200);
  // Id 1 is the upload just made, the first in this database.
  ASSERT_EQ(a.command({"review", "approve", "1"}).code, 0);
  const auto published = Clock::now();
  std::string stamp;
  bool same = false;
  // The wait runs past the one-second requirement so that a slow spread is reported with its
  // measured time.
  while (!same && Clock::now() - published < std::chrono::seconds(5)) {
    std::vector<std::string> stamps, zips;
    for (auto* s : servers) {
      stamps.push_back(s->client().Get("/quvinet/lastmm.php")->body);
      zips.push_back(s->client().Get("//quvinet//update102.zip")->body);
    }
    // Equality alone would already hold for the old empty collection, so the archive must also
    // contain the new song's file name, which zip stores uncompressed.
    same = !stamps[0].empty() && stamps[0] == stamps[1] && stamps[1] == stamps[2] && zips[0] == zips[1] &&
           zips[1] == zips[2] && zips[0].find("shareFile1/arb/1.ini") != std::string::npos;
    stamp = stamps[0];
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - published).count();
  EXPECT_TRUE(same);
  EXPECT_LT(ms, 1000) << "all three served stamp " << stamp << " after " << ms << " ms";

  // The review page: signed in on one, the session holds on the others;
  // signed out on one, it holds on none.
  auto login = a.client().Post("/admin/login", "token=" + kToken, "application/x-www-form-urlencoded");
  std::string cookie = cookie_of(login);
  ASSERT_NE(cookie, "");
  auto page = b.client().Get("/admin", {{"Cookie", cookie}});
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("published."), std::string::npos) << page->body;
  std::smatch csrf;
  // Logout needs this form value; it is read from b's page and spent on c, so it has to hold
  // across processes too.
  ASSERT_TRUE(std::regex_search(page->body, csrf, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
  auto out = c.client().Post("/admin/logout", {{"Cookie", cookie}}, "csrf=" + csrf[1].str(),
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 303);
  for (auto* s : servers) {
    auto after = s->client().Get("/admin", {{"Cookie", cookie}});
    ASSERT_TRUE(after);
    // The token field belongs to the sign-in form, which shows that the old cookie no longer opens
    // the review page.
    EXPECT_NE(after->body.find("id=\"token\""), std::string::npos) << "signed out everywhere";
  }
}

}  // namespace
}  // namespace mk::test
