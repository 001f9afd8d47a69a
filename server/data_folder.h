// The server's data folder: the song, sheet and text files beside the
// database, and the packed online collection built from the published songs.
//
//   server.db                 the SQLite database (when no other is set)
//   uploads/ID.ini            uploaded songs, as received
//   songs/N.ini               published songs of the online collection
//   sheets/0/N.jpg sheets/1/N.jpg   notation sheets of the two pages
//   texts/N.txt               sung texts
//   update102.zip             the online collection as the app unpacks it
//
// Files are written whole or not at all (temporary file, then rename). No
// name in it comes from a request: every file is named by a number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mk::server {

class DataFolder {
 public:
  explicit DataFolder(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  std::filesystem::path upload(std::int64_t id) const;
  std::filesystem::path song(int number) const;
  std::filesystem::path sheet(int page, int song) const;
  std::filesystem::path text(int song) const;
  std::filesystem::path collection() const;

  // Rebuilds the packed collection from the song files 1 .. count: entries
  // "shareFile1/arb/1.ini" ...; the new file replaces the old one at once.
  // Builders in several processes take turns (a lock file), so the newest
  // build is the last one to land.
  void build_collection(int count) const;

 private:
  std::filesystem::path root_;
};

// Writes bytes to path through a temporary file and a rename; throws on
// failure.
void write_whole(const std::filesystem::path& path, std::string_view bytes);
// A file's bytes, up to max; nothing when missing or larger.
std::optional<std::string> read_file(const std::filesystem::path& path, size_t max);

}  // namespace mk::server
