// The file an export writes: under a temporary name beside the output,
// locked while it is written so that another export can tell it from the
// leftover of one that died (kill -9, a crash, a power cut), and renamed
// over the output only when whole. Leftovers are removed by the next export
// into the same folder; the free space is checked before a byte is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mk {

class ExportFile {
 public:
  // Creates the temporary file beside `out`; ok() tells whether it could.
  explicit ExportFile(std::filesystem::path out);
  ~ExportFile();  // removes the temporary file unless it was committed
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The open file, for writing (the caller does not close it).
  int fd() const { return fd_; }
  const std::filesystem::path& temp_path() const { return temp_; }
  // Syncs the file and renames it over the output; false when that fails
  // (the temporary file is then removed).
  bool commit();

 private:
  std::filesystem::path out_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// Removes from `folder` the temporary files of exports that died: those
// named as an export's (a .wav or .mid output's temporary name, and the
// ".partN" names of older versions) that no running export holds and that
// were not written to for a few seconds. Any other file is left alone.
// Returns how many were removed.
int remove_dead_exports(const std::filesystem::path& folder);

// Whether the file system of `out` has room for `bytes` more and a small
// reserve; false with a message for the user.
bool room_for(const std::filesystem::path& out, std::uintmax_t bytes, std::string& error);

}  // namespace mk
