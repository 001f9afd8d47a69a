// Load client for the library server's benchmarks.
//
//   like_load likes URL CLIENTS SECONDS SONGS
//     CLIENTS threads like songs 1 .. SONGS of page 0 for SECONDS, each like a
//     request of its own on a new connection (as separate phones send them),
//     then reads the counts back: likes per second, p50 and p99 reply time,
//     and the lost likes (final counts against the acknowledged likes, which
//     must agree: the server starts with no likes).
//   like_load slow HOST PORT CONNECTIONS SECONDS PATH
//     CONNECTIONS slow clients each send a request's header one byte a
//     second for SECONDS while a normal client asks for PATH every 10 ms on
//     a new connection: the normal requests' p50, p99 and slowest reply.
//   like_load collection OUT.zip SONGS
//     writes a packed collection of SONGS generated songs (shareFile1/arb/N.ini)
//     for import-collection, to measure downloads of a collection of that size.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int likes(const std::string& url, int clients, double seconds, int songs) {
  std::string host = url.substr(url.find("://") + 3);
  int port = std::stoi(host.substr(host.rfind(':') + 1));
  host = host.substr(0, host.rfind(':'));
  std::vector<std::vector<long long>> acked(static_cast<size_t>(clients), std::vector<long long>(static_cast<size_t>(songs) + 1));
  std::vector<std::vector<double>> latency(static_cast<size_t>(clients));
  std::atomic<long long> failed{0};
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      std::mt19937 rng(static_cast<unsigned>(c) * 7919u + 1);
      std::uniform_int_distribution<int> pick(1, songs);
      while (Clock::now() < end) {
        int song = pick(rng);
        httplib::Client client(host, port);
        client.set_connection_timeout(10, 0);
        client.set_read_timeout(10, 0);
        auto t0 = Clock::now();
        auto r = client.Post("/quvinet/db/addscorequvi0.php", "name=" + std::to_string(song) + "&hash=12345",
                             "application/x-www-form-urlencoded");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (r && r->status == 200) {
          ++acked[static_cast<size_t>(c)][static_cast<size_t>(song)];
          latency[static_cast<size_t>(c)].push_back(ms);
        } else {
          ++failed;
        }
      }
    });
  for (auto& t : threads) t.join();

  std::vector<long long> total(static_cast<size_t>(songs) + 1);
  std::vector<double> all;
  for (int c = 0; c < clients; ++c) {
    for (int s = 1; s <= songs; ++s) total[static_cast<size_t>(s)] += acked[static_cast<size_t>(c)][static_cast<size_t>(s)];
    all.insert(all.end(), latency[static_cast<size_t>(c)].begin(), latency[static_cast<size_t>(c)].end());
  }
  httplib::Client client(host, port);
  auto r = client.Post("/quvinet/db/displayquviN.php", "hash=12345&limit=" + std::to_string(songs) + "&onlinee=0",
                       "application/x-www-form-urlencoded");
  if (!r || r->status != 200) {
    std::cerr << "cannot read the counts back\n";
    return 1;
  }
  std::string body = r->body.substr(0, r->body.find("__"));
  long long lost = 0, counted = 0;
  size_t at = 0;
  for (int s = 1; s <= songs; ++s) {
    size_t comma = body.find(',', at);
    long long v = std::stoll(body.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    counted += v;
    lost += std::llabs(v - total[static_cast<size_t>(s)]);
    at = comma + 1;
  }
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))]; };
  std::printf("clients %d, %.0f s, %d songs: %zu likes acknowledged, %.0f likes/s, p50 %.2f ms, p99 %.2f ms, "
              "failed %lld, counted %lld, lost %lld\n",
              clients, seconds, songs, all.size(), all.size() / seconds, pct(0.50), pct(0.99),
              static_cast<long long>(failed), counted, lost);
  return lost == 0 ? 0 : 1;
}

int connect_to(const std::string& host, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

int slow(const std::string& host, int port, int connections, double seconds, const std::string& path) {
  std::vector<int> fds;
  for (int i = 0; i < connections; ++i)
    if (int fd = connect_to(host, port); fd >= 0) fds.push_back(fd);
  const std::string head = "GET /quvinet/lastmm.php HTTP/1.1\r\nHost: x\r\nX-Slow: ";
  for (int fd : fds) (void)!::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::atomic<bool> done{false};
  std::thread dribble([&] {
    while (!done) {
      for (int fd : fds) (void)!::send(fd, "a", 1, MSG_NOSIGNAL);
      for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::vector<double> ms;
  long long failed = 0;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    httplib::Client c(host, port);
    c.set_connection_timeout(20, 0);
    c.set_read_timeout(20, 0);
    auto t0 = Clock::now();
    auto r = c.Get(path.c_str());
    if (r && r->status == 200)
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    else
      ++failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  done = true;
  dribble.join();
  for (int fd : fds) ::close(fd);
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))]; };
  std::printf("%zu slow connections open, %zu normal requests: p50 %.2f ms, p99 %.2f ms, slowest %.2f ms, failed %lld\n",
              fds.size(), ms.size(), pct(0.5), pct(0.99), ms.empty() ? 0.0 : ms.back(), failed);
  return 0;
}

int collection(const std::string& out, int songs) {
  int err = 0;
  zip_t* z = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return 1;
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(songs));
  std::mt19937 rng(7);
  for (int n = 1; n <= songs; ++n) {
    // A song of about 200 notes over 25 keys: a few kilobytes, like a
    // recorded tune of a couple of minutes.
    std::string s = "[Keis]\n";
    int rows = 16;
    for (int k = 0; k < 25; ++k)
      for (int r = 0; r < rows; ++r) s += std::to_string(k) + "-" + std::to_string(r) + "=" + std::to_string(rng() % 120000 + 1) + "\n";
    s += "[Tool]\nMusic Mkam=Rast\nMusic InstroName=Aud\n[Prefs]\nMusic Row=" + std::to_string(rows) +
         "\nMusic Keis=200\nMusic Time=120\nMusic Name=song " + std::to_string(n) + "\nMusicer Name=bench\nMusic country=1\n"
         "[Piano_2.0]\nVersion=v2.0\n";
    texts.push_back(std::move(s));
  }
  for (int n = 1; n <= songs; ++n) {
    const std::string& s = texts[static_cast<size_t>(n - 1)];
    zip_file_add(z, ("shareFile1/arb/" + std::to_string(n) + ".ini").c_str(), zip_source_buffer(z, s.data(), s.size(), 0), 0);
  }
  return zip_close(z) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 5 && a[0] == "likes") return likes(a[1], std::stoi(a[2]), std::stod(a[3]), std::stoi(a[4]));
  if (a.size() == 6 && a[0] == "slow") return slow(a[1], std::stoi(a[2]), std::stoi(a[3]), std::stod(a[4]), a[5]);
  if (a.size() == 3 && a[0] == "collection") return collection(a[1], std::stoi(a[2]));
  std::cerr << "usage: like_load likes URL CLIENTS SECONDS SONGS | like_load slow HOST PORT N SECONDS PATH | like_load collection OUT.zip SONGS\n";
  return 2;
}
