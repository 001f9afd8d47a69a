// The server killed at random moments (kill -9) while it takes likes and
// uploads and while songs are approved: after each restart every
// acknowledged like and upload is there, and the packed collection served
// holds exactly the published songs under the published stamp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "platform/storage.h"
#include "storage/song_document.h"
#include "server/collection_zip.h"
#include "server/library_store.h"
#include "tests/server/server_harness.h"

namespace mk::test {
namespace {

// Puts one server process through repeated rounds of load, kill and restart, and compares what
// clients were told with what is stored afterwards. In a round three threads post likes, one posts
// uploads and one runs approval commands one after another, while the main thread picks the moment
// of the crash. The totals of acknowledged work and the next upload to approve live outside the
// loop, because the database also lives on from round to round. They are compared only after the
// load threads have been joined, so they stand still during the checks.
constexpr int kRounds = 20;
constexpr int kSongs = 10;

TEST(ServerCrash, NothingAcknowledgedIsLostAndTheCollectionIsThePublishedSongs) {
  ServerProcess server({"--likes-per-minute", "0", "--uploads-per-hour", "0"});
  // The seed fixes the song choices and the delays, not how the threads interleave, so a rerun
  // with it comes close to a failure but need not repeat it.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Songs are numbered from 1, so slot 0 stays unused and acked[song] needs no shift. The like
  // threads share it under m.
  std::vector<long long> acked(kSongs + 1, 0);
  std::atomic<long long> uploads_acked{0};
  std::mutex m;
  std::int64_t next_approval = 1;

  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> stop{false};
    std::mutex approver_lock;
    pid_t approver = -1;
    std::vector<std::thread> load;
    for (int t = 0; t < 3; ++t)
      load.emplace_back([&, t] {
        auto c = server.client();
        // Three threads and a step of 10 for each round keep the seeds apart: round 2, thread 1
        // gets seed + 21.
        std::mt19937 r(seed + static_cast<unsigned>(round * 10 + t));
        while (!stop) {
          int song = static_cast<int>(r() % kSongs) + 1;
          auto res = c.Post("/quvinet/db/addscorequvi0.php", "name=" + std::to_string(song) + "&hash=12345",
                            "application/x-www-form-urlencoded");
          // Counted only once the reply is in. A like stored just before the crash may have lost
          // its reply, so the server may hold more than acked but not less.
          if (res && res->status == 200) {
            std::lock_guard lock(m);
            ++acked[static_cast<size_t>(song)];
          }
        }
      });
    load.emplace_back([&] {
      auto c = server.client();
      for (int k = 0; !stop; ++k) {
        std::string song = song_document("round " + std::to_string(round) + " song " + std::to_string(k), "Aud", "Rast");
        auto res = c.Post("/quvinet/songs/bintofile.php?", "string=" + encode_base64(song) + "&name=" + std::to_string(k) + ".ini",
                          "application/x-www-form-urlencoded");
        if (res && res->body == "1") ++uploads_acked;
      }
    });
    load.emplace_back([&] {
      while (true) {
        pid_t pid;
        {
          std::lock_guard lock(approver_lock);
          if (stop) return;
          // Waits until enough uploads are acknowledged: with 3 of them, numbers 1 to 3 are
          // approved and 4 waits. Each number is tried once, even if its command is killed.
          if (next_approval > uploads_acked) {
            pid = -1;
          } else {
            pid = approver = server.start_command({"review", "approve", std::to_string(next_approval++)});
          }
        }
        if (pid < 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        int status = 0;
        // Waited for without the lock, or the main thread could not take it to kill a running
        // approval.
        waitpid(pid, &status, 0);
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + rng() % 350));
    {
      // The approval under way dies with the server.
      std::lock_guard lock(approver_lock);
      // Set under the lock: the approver thread has either recorded its process already, or sees
      // stop and starts no other.
      stop = true;
      if (approver > 0) kill(approver, SIGKILL);
    }
    server.crash();
    // Joined after the crash, which breaks off requests under way, and before the restart, so that
    // no old load reaches the new process.
    for (auto& t : load) t.join();
    server.start();

    auto counts = server.client().Post("/quvinet/db/displayquviN.php", "hash=12345&limit=" + std::to_string(kSongs) + "&onlinee=0",
                                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(counts && counts->status == 200) << round;
    auto list = split_load(",", counts->body.substr(0, counts->body.find("__")), true);
    ASSERT_EQ(list.size(), static_cast<size_t>(kSongs)) << counts->body;
    for (int s = 1; s <= kSongs; ++s)
      EXPECT_GE(std::stoll(list[static_cast<size_t>(s - 1)]), acked[static_cast<size_t>(s)]) << "round " << round << " song " << s;

    auto db = server::open_database(server.database_url(), 1);
    server::LibraryStore store(*db);
    // An approval changes an upload's state, so all three states are summed.
    size_t stored = store.uploads("pending").size() + store.uploads("approved").size() + store.uploads("rejected").size();
    EXPECT_GE(stored, static_cast<size_t>(uploads_acked.load())) << "round " << round;
    auto published = store.collection();
    ASSERT_TRUE(published) << round;
    EXPECT_EQ(published->stamp, store.stamp()) << round;
    std::vector<std::string> files;
    // A missing file becomes an empty text, which keeps one entry for each song.
    for (const auto& song : store.songs()) files.push_back(store.file(server::song_file(song.number)).value_or(""));
    EXPECT_EQ(published->songs, static_cast<int>(files.size())) << round;
    EXPECT_TRUE(server::collection_matches(*published->zip, files)) << round << ": " << files.size() << " songs";
    auto served = server.client().Get("//quvinet//update102.zip");
    ASSERT_TRUE(served) << round;
    EXPECT_TRUE(served->body == *published->zip) << round;
    EXPECT_EQ(server.client().Get("/quvinet/lastmm.php")->body, store.stamp() == 0 ? "" : std::to_string(store.stamp()));
  }
  // The rounds did publish songs, with the crashes among them.
  auto db = server::open_database(server.database_url(), 1);
  // Without a published song the rounds would have compared only empty collections.
  EXPECT_GT(server::LibraryStore(*db).song_count(), 0);
}

}  // namespace
}  // namespace mk::test
