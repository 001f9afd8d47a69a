// What the library server keeps in its database: like counts, the files of
// songs, uploads, sheets and texts, which songs have a sheet or a sung
// text, the uploads waiting for review, the published songs of the online
// collection, and the catalogue stamp with its packed collection. Every
// operation is one transaction; publication is in publication.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/database.h"
#include "server/rate_limit.h"

namespace mk::server {

// The highest song number the server keeps counts for: the app reads no
// more songs of a page than this.
inline constexpr int kMaxSongNumber = 100000;

struct Upload {
  std::int64_t id = 0;
  std::string name;    // the upload name the app sent
  std::string client;  // the sender's address
  std::int64_t received_at = 0;  // seconds since 1970
  std::string status;  // "pending", "approved", "rejected"
  std::string title, performer, mail, country, maqam, instruments;
  double seconds = 0;
  int presses = 0, cells = 0, bytes = 0;
  int song = 0;  // the published song number once approved
};

struct PublishedSong {
  int number = 0;
  std::int64_t upload_id = 0;  // 0 for an imported song
  std::string title;
};

// The packed collection of the published stamp.
struct PublishedCollection {
  std::int64_t stamp = 0;
  int songs = 0;
  std::shared_ptr<const std::string> zip;
};

struct LikeResult {
  enum Outcome { counted, no_song, limited } outcome = counted;
  std::int64_t count = 0;  // the song's count after a counted like
};

// Names of the files in the database.
std::string song_file(int number);
std::string upload_file(std::int64_t id);
std::string sheet_file(int page, int song);
std::string text_file(int song);

class LibraryStore {
 public:
  explicit LibraryStore(Database& db) : db_(db) {}
  Database& database() { return db_; }

  // Adds delta (+1 like, -1 unlike) to a song's count, never below 0, when
  // `limit` lets `address` like now; page 1 holds only the published songs.
  LikeResult add_like(int page, int song, int delta, const RateLimit& limit, const std::string& address);
  // Counts of songs 1 .. limit of a page (0 where none).
  std::vector<std::int64_t> like_counts(int page, int limit);
  // Songs of a page whose sheet the server has, ascending.
  std::vector<int> sheet_songs(int page);
  void add_sheet(int page, int song, std::string_view jpeg);
  void add_text(int song, std::string_view text);
  // A file's bytes; nothing when there is none.
  std::optional<std::string> file(const std::string& name);

  // One request of `address` under `limit`; false when it must wait.
  bool take(const RateLimit& limit, const std::string& address);
  void reset(const RateLimit& limit, const std::string& address);

  // The catalogue stamp: 0 until the first publication, then the time of
  // the latest one in milliseconds.
  std::int64_t stamp();
  // The packed collection as published (built with the stamp that names
  // it); nothing before the first start has built it.
  std::optional<PublishedCollection> collection();
  // Only the stamp of that collection.
  std::optional<std::int64_t> collection_stamp();

  // Stores an upload and its file as pending; returns its id.
  std::int64_t add_upload(Upload u, std::string_view song_file);
  std::vector<Upload> uploads(const std::string& status);
  std::optional<Upload> upload(std::int64_t id);
  // A pending upload becomes rejected; false when it is not pending.
  bool reject(std::int64_t id);
  std::vector<PublishedSong> songs();
  int song_count();

 private:
  Database& db_;
};

}  // namespace mk::server
