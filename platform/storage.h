// The app's storage: a writable folder of its own, and the read-only files
// shipped with the app (pictures, sounds, the built-in song collection).
//
// Every path the app passes is relative to the storage folder; a leading "/"
// also means the storage folder. A path that would leave it ("..", a link
// elsewhere, a path that cannot be resolved) is refused: reads give nothing
// and writes fail. Writes reach the disk whole or not at all: they go to a
// temporary file of an unpredictable name, opened without following links,
// which is synced, renamed over the file, and its folder synced, so that a
// power loss right after a save keeps either the old or the new file. A
// failed write (disk full, file-size limit) keeps the old file and leaves
// its reason in last_error(). Nothing here throws; failures are return
// values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mk {

// The largest file the app reads whole: the downloaded collection, whose
// download is capped lower, fits; a planted file of gigabytes is refused.
inline constexpr std::uintmax_t kMaxReadBytes = 512ull << 20;

class Storage {
 public:
  // Makes the folder, and removes what interrupted writes left in it
  // (temporary files and unpacking folders).
  Storage(std::filesystem::path root, std::filesystem::path app_files);

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& app_files() const { return app_files_; }

  // The real path of a storage path, or nothing when it leaves the folder.
  std::optional<std::filesystem::path> resolve(std::string_view path) const;
  // The real path of a shipped file, or nothing when it leaves that folder.
  std::optional<std::filesystem::path> resolve_app_file(std::string_view path) const;

  bool exists(std::string_view path) const;       // a file or a folder
  // The names of what a folder holds (files and folders); empty when it is
  // missing. One look at the folder in place of an exists() per name.
  std::vector<std::string> list(std::string_view folder) const;
  bool app_file_exists(std::string_view path) const;

  // Nothing as well when the file is larger than `max_bytes`.
  std::optional<std::string> read_text(std::string_view path, std::uintmax_t max_bytes = kMaxReadBytes) const;
  bool write_text(std::string_view path, std::string_view text);

  // Lines without their line breaks ("\n" or "\r\n"); a last line without a
  // break counts as a line. Nothing when the file cannot be read.
  std::optional<std::vector<std::string>> read_lines(std::string_view path) const;
  // Writes each line followed by "\n", replacing the file.
  bool write_lines(std::string_view path, const std::vector<std::string>& lines);

  bool copy(std::string_view from, std::string_view to);
  // Copies a shipped file into the storage folder.
  bool copy_app_file(std::string_view from, std::string_view to);
  bool remove(std::string_view path);            // a file
  bool remove_folder(std::string_view path);     // a folder and all it holds
  bool make_folder(std::string_view path);
  // Moves a file within storage, over the file at `to` (made folders too).
  bool rename(std::string_view from, std::string_view to);

  // Why the latest failed write failed.
  const std::string& last_error() const { return last_error_; }
  // Names of the plain files directly in a folder, sorted; none when it is
  // missing or leaves the storage folder.
  std::vector<std::string> list_files(std::string_view folder) const;
  // A file's size in bytes, or nothing when it is not a readable file.
  std::optional<uintmax_t> file_size(std::string_view path) const;

  // A file's bytes as base64 text (standard alphabet, padded).
  std::optional<std::string> base64(std::string_view path) const;

 private:
  bool failed(std::string text);

  std::filesystem::path root_;
  std::filesystem::path app_files_;
  std::string last_error_;
};

// Mode of files only their owner may read (the settings with the access value).
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kDefaultFileMode = 0644;

// Writes bytes to a real path through a synced temporary file, a rename and
// a sync of the folder. False, with the reason in `error`, when any step
// fails; the old file is then kept and the temporary file removed.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* error = nullptr, unsigned mode = kDefaultFileMode);
// A file's bytes; nothing when it is missing, not a plain file, unreadable or
// larger than kMaxReadBytes.
std::optional<std::string> read_file(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxReadBytes);
// 16 random hex digits for the names of temporary files.
std::string random_suffix();
// The temporary name a write of `path` goes through, and the test for such a
// name (what an interrupted write leaves).
std::filesystem::path temp_path_for(const std::filesystem::path& path);
bool is_temp_name(std::string_view file_name);
// Syncs the folder that holds `path`, so that a rename in it is kept.
bool sync_parent_folder(const std::filesystem::path& path);
std::string encode_base64(std::string_view bytes);
// The bytes of standard base64 (RFC 4648: padded, no line breaks, no other
// characters); nothing for any other text.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace mk
