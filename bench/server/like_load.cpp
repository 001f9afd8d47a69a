// Load client for the library server's benchmarks.
//
//   like_load likes URL CLIENTS SECONDS SONGS
//     CLIENTS threads like songs 1 .. SONGS of page 0 for SECONDS, each like a
//     request of its own on a new connection (as separate phones send them),
//     then reads the counts back: likes per second, p50 and p99 reply time,
//     and the lost likes (final counts against the acknowledged likes, which
//     must agree: the server starts with no likes).
//   like_load collection OUT.zip SONGS
//     writes a packed collection of SONGS generated songs (shareFile1/arb/N.ini)
//     for import-collection, to measure downloads of a collection of that size.
#include <httplib.h>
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
  if (a.size() == 3 && a[0] == "collection") return collection(a[1], std::stoi(a[2]));
  std::cerr << "usage: like_load likes URL CLIENTS SECONDS SONGS | like_load collection OUT.zip SONGS\n";
  return 2;
}
