// What the library server keeps in its database: like counts, which songs
// have a sheet or a sung text, the uploads waiting for review and the
// published songs of the online collection, and the catalogue stamp. Every
// operation is one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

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

class LibraryStore {
 public:
  explicit LibraryStore(Database& db) : db_(db) {}

  // Adds delta (+1 like, -1 unlike) to a song's count, never below 0;
  // returns the new count.
  std::int64_t add_like(int page, int song, int delta);
  // Counts of songs 1 .. limit of a page (0 where none).
  std::vector<std::int64_t> like_counts(int page, int limit);
  // Songs of a page whose sheet the server has, ascending.
  std::vector<int> sheet_songs(int page);
  void add_sheet(int page, int song);
  void add_text(int song);
  bool has_text(int song);

  // Digits that change whenever the online collection changes.
  std::string stamp();

  // Stores an upload as pending; returns its id. `place` puts the upload's
  // file in place, inside the transaction: both appear, or neither.
  std::int64_t add_upload(Upload u, const std::function<void(std::int64_t)>& place);
  std::vector<Upload> uploads(const std::string& status);
  std::optional<Upload> upload(std::int64_t id);
  // Publishes a pending upload as the next song number (the song file is
  // already in place, `place` is called inside the transaction with the
  // number so that the file and the row appear together); returns it, or
  // nothing when the upload is not pending.
  std::optional<int> approve(std::int64_t id, const std::function<void(int)>& place);
  // A pending upload becomes rejected; false when it is not pending.
  bool reject(std::int64_t id);
  // Publishes a song that comes from an imported collection.
  int add_imported(const std::string& title, const std::function<void(int)>& place);
  std::vector<PublishedSong> songs();
  int song_count();

 private:
  void bump_stamp(Sql& sql);
  Database& db_;
};

}  // namespace mk::server
