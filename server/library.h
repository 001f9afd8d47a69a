// The library's operations on the database and the data folder together:
// what the requests, the review page and the review commands do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/data_folder.h"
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
  Library(std::unique_ptr<Database> db, DataFolder folder);

  LibraryStore& store() { return store_; }
  const DataFolder& folder() const { return folder_; }
  Database& database() { return *db_; }

  // Checks and stores an upload for review; "" and its id, or the reason it
  // was refused.
  std::string receive_upload(std::string_view song_file, const std::string& name, const std::string& client,
                             std::int64_t* id = nullptr);
  // Publishes a pending upload; its song number, or nothing when it was not
  // pending. The packed collection is rebuilt before this returns.
  std::optional<int> approve(std::int64_t id);
  bool reject(std::int64_t id);
  // "" or the reason the file was refused.
  std::string add_sheet(int page, int song, std::string_view jpeg);
  std::string add_text(int song, std::string_view text);
  // Publishes the songs of a packed collection ("shareFile1/arb/1.ini" ...,
  // or "shareFile0/..."), in their order, after the songs already
  // published. Returns how many, or throws with the reason.
  int import_collection(const std::filesystem::path& zip);
  // Builds the packed collection when it is missing (a new data folder).
  void ensure_collection();

 private:
  void rebuild();
  std::unique_ptr<Database> db_;
  LibraryStore store_;
  DataFolder folder_;
};

}  // namespace mk::server
