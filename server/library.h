// The library's operations: what the requests, the review page and the
// review commands do, with the checks of what comes from outside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "server/database.h"
#include "server/library_store.h"
#include "server/song_check.h"

namespace mk::server {

// A notation sheet is a picture of ten staff rows; larger is not one.
inline constexpr size_t kMaxSheetBytes = 16u << 20;
// A sung text is a few hundred lines at most.
inline constexpr size_t kMaxTextBytes = 256u << 10;

class Library {
 public:
  // Migrates the database to the newest schema.
  explicit Library(std::unique_ptr<Database> db);

  LibraryStore& store() { return store_; }
  Database& database() { return *db_; }

  // At start: the files of an older data folder taken in, its temporary
  // files removed, the collection checked against the published songs.
  void start_up(const std::filesystem::path& data, std::ostream& log);

  // Checks and stores an upload for review; "" and its id, or the reason it
  // was refused.
  std::string check_upload(std::string_view song_file, SongCheck& check);
  std::int64_t store_upload(std::string_view song_file, const SongCheck& check, const std::string& name,
                            const std::string& client);
  std::string receive_upload(std::string_view song_file, const std::string& name, const std::string& client,
                             std::int64_t* id = nullptr);
  // Publishes a pending upload; its song number, or nothing when it was not
  // pending. The packed collection and the stamp change with it.
  std::optional<int> approve(std::int64_t id);
  bool reject(std::int64_t id);
  // "" or the reason the file was refused.
  std::string add_sheet(int page, int song, std::string_view jpeg);
  std::string add_text(int song, std::string_view text);
  // Publishes the songs of a packed collection ("shareFile1/arb/1.ini" ...,
  // or "shareFile0/..."), in their order, after the songs already
  // published. Returns how many, or throws with the reason.
  int import_collection(const std::filesystem::path& zip);

 private:
  std::unique_ptr<Database> db_;
  LibraryStore store_;
};

}  // namespace mk::server
