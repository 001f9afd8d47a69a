// The server's parsing of outside input: form bodies, base64, song files,
// settings; and the like-count reply as the app splits it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/storage.h"
#include "server/codecs.h"
#include "server/client_address.h"
#include "server/collection_zip.h"
#include "server/form.h"
#include "server/http_range.h"
#include "server/secrets.h"
#include "server/terminal_text.h"
#include "server/library_api.h"
#include "server/settings.h"
#include "server/song_check.h"
#include "storage/song_document.h"

namespace mk::server {
namespace {

// Calls the server's parsing and checking functions directly, with no server process, and compares
// their results with values written out in the tests. Many tests walk a table of cases in which
// accepted and refused inputs stand side by side, so the edge of each rule can be seen. The tests
// share no state and can run in any order. Only the settings test writes files, in a temporary
// folder named after the process.
TEST(ServerForm, FieldsAreDecodedAndTheUploadTextKeepsItsPlus) {
  // The second argument names the field whose plus signs stay. In name, the plus becomes a space
  // and %2B a plus, giving "1 2+3.ini". The empty piece between the two & is dropped, and x
  // without = counts as a field with an empty value, which makes three.
  auto f = parse_form("string=ab+c/d==&name=1+2%2B3.ini&&x", "string");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(form_field(f, "string"), "ab+c/d==");
  EXPECT_EQ(form_field(f, "name"), "1 2+3.ini");
  EXPECT_EQ(form_field(f, "x"), "");
  EXPECT_EQ(form_field(f, "y"), std::nullopt);
  // A percent sign without two digits after it is kept as text and does not spoil the field.
  EXPECT_EQ(form_field(parse_form("hash=12%"), "hash"), "12%");
}

TEST(ServerForm, Base64IsStrict) {
  // Encoding the decoded bytes must give back the same text, with no, one or two padding signs;
  // the empty text is valid too.
  for (const char* s : {"", "Zg==", "Zm8=", "Zm9v", "+/+/"}) {
    auto d = decode_base64(s);
    ASSERT_TRUE(d) << s;
    EXPECT_EQ(encode_base64(*d), s);
  }
  // Refused in turn: missing padding, a character after the padding, too much padding, a line
  // break, a blank, two texts joined, and the URL-safe alphabet's minus sign.
  for (const char* s : {"Zg=", "Zg=a", "Z===", "Zm9v\n", "Zm 9", "Zg==Zg==", "Zm9-"}) EXPECT_FALSE(decode_base64(s)) << s;
}

TEST(ServerForm, NumbersSecretsAndUtf8) {
  EXPECT_EQ(plain_number("42", 100), 42);
  // The second argument is the highest value allowed, so 101 fails against 100. The last number
  // does not fit in 64 bits and must be refused, not wrapped round.
  for (const char* s : {"", "-1", "+1", " 1", "1e3", "101", "99999999999999999999"}) EXPECT_FALSE(plain_number(s, 100)) << s;
  EXPECT_TRUE(same_secret("12345", "12345"));
  EXPECT_FALSE(same_secret("12345", "1234"));
  EXPECT_FALSE(same_secret("", "12345"));
  EXPECT_TRUE(valid_utf8("abc \xd8\xb3\xd9\x84\xd9\x85 \xef\xbb\xbb \xf0\x9f\x8e\xb5"));
  // A byte that UTF-8 does not use, an overlong form of zero, a surrogate, a sequence cut short,
  // and a code point just past U+10FFFF.
  for (const char* s : {"\xff", "\xc0\x80", "\xed\xa0\x80", "\xd8", "\xf4\x90\x80\x80"}) EXPECT_FALSE(valid_utf8(s)) << s;
}

TEST(ServerReply, LikeCountsSurviveTheAppsSplit) {
  struct Case {
    std::vector<std::int64_t> counts;
    std::vector<int> sheets;
    const char* body;
  };
  // A list of one is written with a comma after it, so {7} and {4} give "7,__4,". Longer lists
  // have commas only between their values, and an empty list writes nothing beside the "__".
  for (const Case& c : {Case{{3, 0, 5}, {2, 3}, "3,0,5__2,3"}, Case{{7}, {4}, "7,__4,"}, Case{{1, 2}, {}, "1,2__"},
                        Case{{}, {}, "__"}}) {
    std::string body = like_count_reply(c.counts, c.sheets);
    EXPECT_EQ(body, c.body);
    // What the app reads back: the counts, then the sheets.
    auto parts = split_load("__", body, true);
    std::vector<std::string> got = parts.empty() ? std::vector<std::string>{} : split_load(",", parts[0], true);
    if (!c.counts.empty()) {
      ASSERT_EQ(got.size(), c.counts.size()) << body;
      for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], std::to_string(c.counts[i])) << body;
    }
    // For the sheets only the number of pieces is checked here; their values are covered by the
    // comparison with the body above.
    if (!c.sheets.empty()) {
      ASSERT_GT(parts.size(), 1u) << body;
      auto sheets = split_load(",", parts[1], true);
      ASSERT_EQ(sheets.size(), c.sheets.size()) << body;
    }
  }
  EXPECT_EQ(library_path("//quvinet//update102.zip"), "/quvinet/update102.zip");
}

TEST(ServerTerminal, ControlCharactersAreShownNotSent) {
  struct Case {
    std::string in, out;
  };
  // Control characters appear in caret notation, the character 64 places higher: 0x1b becomes ^[
  // and 0x07 becomes ^G, while 0x7f is ^?. Tab and line feed pass. A byte that is not valid UTF-8
  // gets M- and then its low seven bits, so 0xff is M-^? and 0xfe is M-~. The literal before 31m
  // is split because a hex escape would take in the digits after it.
  for (const Case& c : std::vector<Case>{
           {"plain text\twith a tab\n", "plain text\twith a tab\n"},
           {"\x1b]0;owned\x07", "^[]0;owned^G"},
           {"\x1b[2J\r", "^[[2J^M"},
           {"del\x7f", "del^?"},
           {"\xc2\x9b" "31m", "M-^[31m"},  // U+009B: the 8-bit CSI
           {"bad \xff\xfe", "bad M-^?M-~"},
           {"\xd8\xb1\xd8\xa7\xd8\xb3\xd8\xaa \xef\xbb\xbb \xef\xbf\xbd", "\xd8\xb1\xd8\xa7\xd8\xb3\xd8\xaa \xef\xbb\xbb \xef\xbf\xbd"},
       })
    EXPECT_EQ(terminal_text(c.in), c.out) << c.in;
}

TEST(ServerHttpParts, ByteRanges) {
  struct Case {
    const char* header;
    int status;
    std::uint64_t first, last;
  };
  // The file is taken as 100 bytes long and last is inclusive, so "bytes=90-" and "bytes=-10" both
  // mean 90 to 99. A suffix longer than the file means all of it. A start at 100 or a suffix of no
  // bytes gives 416, while text that is not one well-formed range, or a number too large, gives
  // 200.
  for (const Case& c : {Case{"", 200, 0, 0}, Case{"bytes=0-9", 206, 0, 9}, Case{"bytes=90-", 206, 90, 99},
                        Case{"bytes=-10", 206, 90, 99}, Case{"bytes=-500", 206, 0, 99}, Case{"bytes=50-5000", 206, 50, 99},
                        Case{"bytes=100-", 416, 0, 0}, Case{"bytes=-0", 416, 0, 0}, Case{"bytes=5-2", 200, 0, 0},
                        Case{"bytes=1-2,4-5", 200, 0, 0}, Case{"items=1-2", 200, 0, 0}, Case{"bytes=a-b", 200, 0, 0},
                        Case{"bytes=99999999999999999999-", 200, 0, 0}}) {
    ByteRange r = byte_range(c.header, 100);
    EXPECT_EQ(r.status, c.status) << c.header;
    // first and last are compared only for status 206.
    if (r.status == 206) {
      EXPECT_EQ(std::make_pair(r.first, r.last), std::make_pair(c.first, c.last)) << c.header;
    }
  }
}

TEST(ServerHttpParts, TheForwardedAddressCountsOnlyFromATrustedProxy) {
  // With no proxy listed, the forwarded address is ignored and the peer's own is used.
  ClientAddress none("");
  EXPECT_EQ(none.client("10.0.0.7", "1.2.3.4"), "10.0.0.7");
  ClientAddress proxy("127.0.0.1, ::1");
  EXPECT_EQ(proxy.client("127.0.0.1", "1.2.3.4"), "1.2.3.4");
  // The peer is an IPv4 address written in IPv6 form and must still match the listed 127.0.0.1. Of
  // several forwarded addresses the last one counts.
  EXPECT_EQ(proxy.client("::ffff:127.0.0.1", "9.9.9.9, 1.2.3.4"), "1.2.3.4");  // the address the proxy added
  EXPECT_EQ(proxy.client("::1", "2001:db8::5"), "2001:db8::5");
  EXPECT_EQ(proxy.client("10.0.0.7", "1.2.3.4"), "10.0.0.7");
  // Forwarded text that is not an address, or is empty, falls back to the peer's address.
  EXPECT_EQ(proxy.client("127.0.0.1", "evil\x1b[2J"), "127.0.0.1");
  EXPECT_EQ(proxy.client("127.0.0.1", ""), "127.0.0.1");
  EXPECT_TRUE(proxy.secure("127.0.0.1", "https"));
  EXPECT_FALSE(proxy.secure("10.0.0.7", "https"));
  EXPECT_FALSE(proxy.secure("127.0.0.1", "http"));
}

TEST(ServerCollection, TheZipHoldsExactlyThePublishedSongs) {
  std::vector<std::string> songs = {"[Piano_2.0]\none\n", "[Piano_2.0]\ntwo\n"};
  std::string zip = build_collection_zip(songs);
  EXPECT_TRUE(collection_matches(zip, songs));
  auto fewer = songs;
  fewer.pop_back();
  EXPECT_FALSE(collection_matches(zip, fewer));
  auto more = songs;
  more.push_back("three");
  EXPECT_FALSE(collection_matches(zip, more));
  auto changed = songs;
  // The changed song has the same length as before, so a comparison of counts or sizes alone would
  // miss it.
  changed[1] = "[Piano_2.0]\nTWO\n";
  EXPECT_FALSE(collection_matches(zip, changed));
  // Bytes that are no zip give false, not an exception.
  EXPECT_FALSE(collection_matches("not a zip", songs));
  EXPECT_TRUE(collection_matches(build_collection_zip({}), {}));
}

TEST(ServerSecrets, TokensAreRandomHex) {
  std::string a = random_token(), b = random_token();
  // 64 hex digits stand for 32 bytes.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  // The well-known SHA-256 test value for "abc".
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ServerSongCheck, TheSummaryAndTheRefusals) {
  // In a cell such as 3-2=1000 the second number is the row, counted from 0. Of the five cells
  // 0-1, 3-2 and 3-3 count, which gives 3 cells, 4 rows because row 3 is the last one used, and
  // 2500 as the last time. The one tone value, below 1, is the lowered key.
  std::string good =
      "[Keis]\n0-0=0\n0-1=420\n3-2=1000\n3-3=2500\n30-0=5\n[Tone]\nKey2Tone=0.9715318\n[Tool]\nMusic Mkam=Rast\n"
      "Music InstroName=Aud+Qanun\n[Prefs]\nMusic Row=40\nMusic Keis=2\nMusic Name=t\nMusicer Mail=a@b\n"
      "Music country=4\n[Piano_2.0]\nVersion=v2.0\n";
  SongCheck c = check_song_file(good);
  ASSERT_EQ(c.problem, "");
  EXPECT_EQ(c.summary.instruments, "Aud+Qanun");
  EXPECT_EQ(c.summary.maqam, "Rast");
  EXPECT_EQ(c.summary.cells, 3);  // 0 ms is an empty cell; key 30 is no key
  EXPECT_EQ(c.summary.rows, 4);
  EXPECT_EQ(c.summary.last_ms, 2500);
  EXPECT_EQ(c.summary.lowered_keys, 1);
  EXPECT_EQ(published_copy(good).find("Musicer Mail"), std::string::npos);
  EXPECT_NE(published_copy(good).find("Music country=4"), std::string::npos);

  // Returns a changed copy and leaves good as it is. from must occur in good: if it is not found,
  // replace throws.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Each text differs from the good one in a single respect, except the last, which is empty.
  // Taking out the three real cells leaves only the 0 ms cell and key 30, so the song has none.
  // 86400001 ms is one millisecond more than a day.
  for (const std::string& bad : {with("[Piano_2.0]", "[Other]"), with("Music Row=40", "Music Row=0"),
                                 with("Music Row=40", "Music Row=100001"), with("Music country=4", "Music country=12"),
                                 with("Music Name=t", "Music Name=a\tb"), with("0-1=420\n3-2=1000\n3-3=2500\n", ""),
                                 with("3-3=2500", "3-3=1e308"), with("3-3=2500", "3-3=86400001"),
                                 std::string("")}) {
    EXPECT_NE(check_song_file(bad).problem, "") << bad;
  }
  // Cells past Music Row are not the song's, as the app reads it.
  EXPECT_EQ(check_song_file(with("Music Row=40", "Music Row=2")).summary.cells, 1);
}

TEST(ServerSettings, FileThenOptions) {
  auto dir = std::filesystem::temp_directory_path() / ("mk-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is read.
  std::ofstream(dir / "s.ini") << "[server]\nport = 9000\naccess_value = 777\nadmin_token = abcdefghijklmn\n";
  std::vector<std::string> args = {"review", "--config", (dir / "s.ini").string(), "list", "--port", "9100", "--data", "/d"};
  Settings s;
  // An empty text means success. The options and their values are taken out of args wherever they
  // stand, which leaves the command words in order, and the port option wins over the 9000 in the
  // file.
  EXPECT_EQ(read_settings(args, s), "");
  EXPECT_EQ(args, (std::vector<std::string>{"review", "list"}));
  EXPECT_EQ(s.port, 9100);
  EXPECT_EQ(s.access_value, "777");
  EXPECT_EQ(s.admin_token, "abcdefghijklmn");
  EXPECT_EQ(s.data, "/d");
  // Refused in turn: a port past 65535, a token that is too short, an option without its value, a
  // file that does not exist, and one text used both as access value and as admin token.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--port", "70000"}, {"--admin-token", "short"}, {"--port"},
                                       {"--config", (dir / "missing.ini").string()},
                                       {"--access-value", "123456789012345", "--admin-token", "123456789012345"}}) {
    Settings t;
    EXPECT_NE(read_settings(bad, t), "") << bad[0];
  }
  // A misspelt name is an error that names the word, so a setting cannot be lost unnoticed.
  std::ofstream(dir / "bad.ini") << "[server]\nprot = 1\n";
  std::vector<std::string> a = {"--config", (dir / "bad.ini").string()};
  Settings t;
  EXPECT_NE(read_settings(a, t).find("unknown setting prot"), std::string::npos);
  // A folder or a device is named as what it is, not as a file too large.
  for (const std::string& odd : {dir.string(), std::string("/dev/null")}) {
    std::vector<std::string> c = {"--config", odd};
    Settings u;
    EXPECT_EQ(read_settings(c, u), odd + ": not a settings file");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mk::server
