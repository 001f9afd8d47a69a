// The server's HTTP layer against what the internet sends: slow clients,
// header floods, kept-alive and pipelined requests, conflicting lengths,
// byte ranges. Raw connections, so that every byte is the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/storage.h"
#include "tests/server/server_harness.h"

namespace mk::test {
namespace {

using Clock = std::chrono::steady_clock;

// Sends hand-written requests to a running server and checks the status, the body and the time
// each reply takes. GoogleTest builds the fixture anew for each test, so each has its own server
// process and data, and a flood in one cannot slow another. The tests write through raw
// connections, except the range test, which needs only an ordinary client. One short valid request
// serves as the probe that the server still answers, and times come from the steady clock, which
// changes of the system time do not move.
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// HTTP/1.1 keeps a connection open unless told otherwise, so this text can be sent many times over
// one connection.
const std::string kStamp = "GET /quvinet/lastmm.php HTTP/1.1\r\nHost: x\r\n\r\n";

class ServerHttp : public ::testing::Test {
 protected:
  ServerProcess server{{"--likes-per-minute", "0", "--uploads-per-hour", "0"}};
};

TEST_F(ServerHttp, SlowClientsDoNotHoldUpOtherRequests) {
  // 500 clients each send a header a byte at a time; each holds a
  // connection, and none a thread.
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 500; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(slow.back()->ok()) << i;
    // The header is left without its line end, so the server has to go on waiting for the rest of
    // the request.
    slow.back()->send("GET /quvinet/lastmm.php HTTP/1.1\r\nX-Slow: ");
  }
  std::vector<double> took;
  for (int round = 0; round < 20; ++round) {
    // One more byte from each slow client in each round keeps all 500 requests under way while the
    // normal one is timed.
    for (auto& c : slow) c->send("a");
    // Taken before the connection is made, so a delay in accepting it counts as well.
    auto t0 = Clock::now();
    RawConnection normal(server.port());
    ASSERT_TRUE(normal.send(kStamp));
    EXPECT_EQ(reply_status(normal.reply(5000)), 200) << round;
    took.push_back(ms_since(t0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Sorted, the 20 times give the median at index 10 and the slowest at the end. The tight limit
  // is on the median, so one slow moment of the machine does not fail the test.
  std::sort(took.begin(), took.end());
  // Before, with a thread for each connection, these waited for the slow
  // clients' 10 s timeouts.
  EXPECT_LT(took[took.size() / 2], 100) << "median of 20 requests, ms";
  EXPECT_LT(took.back(), 1000) << "slowest of 20 requests, ms";
}

TEST_F(ServerHttp, AHeaderThatTricklesIsCutOffByItsDeadlineNotKeptAliveByEachByte) {
  RawConnection c(server.port());
  ASSERT_TRUE(c.send("GET /quvinet/lastmm.php HTTP/1.1\r\nX-Slow: "));
  auto t0 = Clock::now();
  bool closed = false;
  // The 15 seconds only end the loop if the server does not close; the limit that is tested comes
  // after it.
  while (!closed && ms_since(t0) < 15000) {
    c.send("a");
    // The wait for a close is also the pause between bytes, so about two bytes go out each second.
    closed = c.closed(500);
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(ms_since(t0), 12000);  // the header's 10 s, not 10 s after the latest byte
}

TEST_F(ServerHttp, AHeaderFloodIsRefusedAndTheMemoryStaysFlat) {
  // One request is answered before the first reading, so memory taken for the first use is not
  // counted as growth.
  RawConnection warm(server.port());
  warm.send(kStamp);
  ASSERT_EQ(reply_status(warm.reply()), 200);
  const long before = server.rss_kib();
  // A line is 8011 bytes, so 1000 lines offer about 8 MB on a connection and the 50 connections
  // about 400 MB, against an allowed growth of 16 MB.
  const std::string line = "X-Flood: " + std::string(8000, 'f') + "\r\n";
  for (int c = 0; c < 50; ++c) {
    RawConnection flood(server.port());
    flood.send("GET /quvinet/lastmm.php HTTP/1.1\r\nHost: x\r\n");
    // The loop normally ends early, when the server has closed and send fails.
    for (int i = 0; i < 1000 && flood.send(line); ++i) {
    }
    EXPECT_EQ(reply_status(flood.reply(5000)), 431) << c;
  }
  // Too many fields, each short, are refused the same way.
  RawConnection many(server.port());
  std::string fields;
  // These 150 fields come to 1390 bytes together, less than a single flood line, so the refusal
  // must come from their number.
  for (int i = 0; i < 150; ++i) fields += "X-" + std::to_string(i) + ": 1\r\n";
  many.send("GET /quvinet/lastmm.php HTTP/1.1\r\n" + fields + "\r\n");
  EXPECT_EQ(reply_status(many.reply()), 431);
  const long after = server.rss_kib();
  EXPECT_LT(after - before, 16 * 1024) << "KiB before " << before << ", after " << after;
  RawConnection still(server.port());
  still.send(kStamp);
  EXPECT_EQ(reply_status(still.reply()), 200);
}

TEST_F(ServerHttp, SmallRepliesOnAKeptAliveConnectionAreNotHeldBack) {
  RawConnection c(server.port());
  ASSERT_TRUE(c.ok());
  std::vector<double> took;
  // Each request waits for the reply before it, so the times show the delay of single replies and
  // not the throughput.
  for (int i = 0; i < 100; ++i) {
    auto t0 = Clock::now();
    ASSERT_TRUE(c.send(kStamp));
    ASSERT_EQ(reply_status(c.reply()), 200) << i;
    took.push_back(ms_since(t0));
  }
  std::sort(took.begin(), took.end());
  // A reply held back for the next segment (Nagle's algorithm against
  // delayed acknowledgements) waits about 40 ms.
  EXPECT_LT(took[50], 5) << "median, ms";
  EXPECT_LT(took[90], 20) << "90th percentile, ms";
}

TEST_F(ServerHttp, PipelinedRequestsAreAnsweredInOrder) {
  RawConnection c(server.port());
  // All three requests go out in one write, so the server may read the later ones together with
  // the first. The body of the last is exactly the 28 bytes it announces.
  ASSERT_TRUE(c.send(kStamp + "GET /quvinet/txtrecordaudio0/3.txt HTTP/1.1\r\nHost: x\r\n\r\n" +
                     "POST /quvinet/db/displayquviN.php HTTP/1.1\r\nHost: x\r\nContent-Length: 28\r\n\r\n"
                     "hash=12345&limit=2&onlinee=0"));
  // The variables are initialised from left to right, so a, b and d are the first, second and
  // third reply.
  std::string a = c.reply(), b = c.reply(), d = c.reply();
  EXPECT_EQ(reply_status(a), 200);
  EXPECT_EQ(reply_body(b), "\n");
  EXPECT_EQ(reply_body(d), "0,0__") << d;
}

TEST_F(ServerHttp, MalformedOrConflictingRequestsAreRefused) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::string counts = "hash=12345&limit=1&onlinee=0";
  // With lengths of 28 and 5, taking the 5 would leave 23 bytes to be read as the next request;
  // lengths that agree leave no doubt and are accepted. The case of 99999 sends no body, so the
  // server has to refuse it from the header alone.
  const std::vector<Case> cases = {
      {"two lengths that differ",
       "POST /quvinet/db/displayquviN.php HTTP/1.1\r\nContent-Length: 28\r\nContent-Length: 5\r\n\r\n" + counts, 400},
      {"a length and chunks",
       "POST /quvinet/db/displayquviN.php HTTP/1.1\r\nContent-Length: 28\r\nTransfer-Encoding: chunked\r\n\r\n" + counts,
       400},
      {"a length that is not a number", "POST /quvinet/db/displayquviN.php HTTP/1.1\r\nContent-Length: 2x\r\n\r\n", 400},
      {"not HTTP", "HELLO\r\n\r\n", 400},
      {"a body past the path's cap", "POST /quvinet/db/displayquviN.php HTTP/1.1\r\nContent-Length: 99999\r\n\r\n", 413},
      {"the same length twice",
       "POST /quvinet/db/displayquviN.php HTTP/1.1\r\nContent-Length: 28\r\nContent-Length: 28\r\n\r\n" + counts, 200},
  };
  for (const auto& c : cases) {
    // Each case gets a new connection, since the server may close one after a refusal.
    RawConnection conn(server.port());
    conn.send(c.request);
    EXPECT_EQ(reply_status(conn.reply()), c.status) << c.what;
  }
}

TEST_F(ServerHttp, ABodyAfterExpectContinueIsAskedFor) {
  // curl, which the app sends with, waits for "100 Continue" before a body
  // past a kilobyte.
  RawConnection c(server.port());
  // The base64 text is not percent-encoded; its plus signs rely on the form parser keeping them in
  // this field.
  std::string body = "string=" + encode_base64(builtin_song(1)) + "&name=1.ini";
  c.send("POST /quvinet/songs/bintofile.php? HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n");
  std::string go = c.reply(2000);
  EXPECT_EQ(reply_status(go), 100) << go;
  // Sent only after the interim reply has been read, so the next reply taken is the final one.
  c.send(body);
  std::string done = c.reply();
  EXPECT_EQ(reply_status(done), 200);
  EXPECT_EQ(reply_body(done), "1");
}

TEST_F(ServerHttp, RangesOfTheCollectionAreAnsweredOrTheWholeIsSent) {
  auto whole = server.client().Get("/quvinet/update102.zip");
  ASSERT_TRUE(whole);
  const std::string zip = whole->body;
  // The ranges below start or end at offsets up to 10, so the zip must be clearly longer than
  // that.
  ASSERT_GT(zip.size(), 100u);
  const std::string n = std::to_string(zip.size());
  struct Case {
    std::string range;
    int status;
    std::string body, content_range;
  };
  // For a zip of 1000 bytes, "bytes=-5" gives 995-999/1000 and an end past the last byte is cut to
  // 999. A start at 1000 is outside the file and gives 416 with only the size. Several ranges,
  // another unit or a reversed range are passed over, and the whole file comes with 200.
  const std::vector<Case> cases = {
      {"bytes=0-9", 206, zip.substr(0, 10), "bytes 0-9/" + n},
      {"bytes=10-", 206, zip.substr(10), "bytes 10-" + std::to_string(zip.size() - 1) + "/" + n},
      {"bytes=-5", 206, zip.substr(zip.size() - 5), "bytes " + std::to_string(zip.size() - 5) + "-" +
                                                         std::to_string(zip.size() - 1) + "/" + n},
      {"bytes=5-999999999", 206, zip.substr(5), "bytes 5-" + std::to_string(zip.size() - 1) + "/" + n},
      {"bytes=" + n + "-", 416, "", "bytes */" + n},
      {"bytes=0-1,5-6", 200, zip, ""},
      {"pages=1-2", 200, zip, ""},
      {"bytes=9-3", 200, zip, ""},
  };
  for (const auto& c : cases) {
    auto r = server.client().Get("//quvinet//update102.zip", {{"Range", c.range}});
    ASSERT_TRUE(r) << c.range;
    EXPECT_EQ(r->status, c.status) << c.range;
    EXPECT_TRUE(r->body == c.body) << c.range << ": " << r->body.size() << " bytes";
    // A reply without this header gives an empty text, which is what the cases with status 200
    // expect.
    EXPECT_EQ(r->get_header_value("Content-Range"), c.content_range) << c.range;
  }
}

}  // namespace
}  // namespace mk::test
