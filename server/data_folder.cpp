/*
 * Names the files of the data folder and writes them so that readers see the old or the new file,
 * not half of one. Both write_whole and build_collection fill a temporary file beside the target
 * and rename it over the target at the end. Failures while writing remove the temporary file and
 * throw, whereas read_file reports trouble as an empty result.
 */
#include "server/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace mk::server {

namespace fs = std::filesystem;

namespace {

// The process id separates processes and the atomic counter separates calls within one, so two
// writers of the same target do not share a temporary file.
std::string temp_suffix() {
  static std::atomic<unsigned> counter{0};
  return ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// An exclusive lock on a file of the data folder, held while it lives.
class FolderLock {
 public:
  // flock waits until the present holder lets go. Each instance opens the file anew, so threads of
  // one process exclude each other as well. O_CLOEXEC keeps a program started by exec from
  // inheriting the lock.
  explicit FolderLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path.string());
  }
  // Closing the descriptor releases the lock; the lock file itself stays.
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

DataFolder::DataFolder(fs::path root) : root_(std::move(root)) {
  for (const char* sub : {"uploads", "songs", "sheets/0", "sheets/1", "texts"}) fs::create_directories(root_ / sub);
}

fs::path DataFolder::upload(std::int64_t id) const { return root_ / "uploads" / (std::to_string(id) + ".ini"); }
fs::path DataFolder::song(int number) const { return root_ / "songs" / (std::to_string(number) + ".ini"); }
fs::path DataFolder::sheet(int page, int song) const {
  // Any page other than 0 means the folder "1".
  return root_ / "sheets" / (page == 0 ? "0" : "1") / (std::to_string(song) + ".jpg");
}
fs::path DataFolder::text(int song) const { return root_ / "texts" / (std::to_string(song) + ".txt"); }
fs::path DataFolder::collection() const { return root_ / "update102.zip"; }

void DataFolder::build_collection(int count) const {
  FolderLock lock(root_ / "collection.lock");
  // The temporary file lies in the same folder, since a rename is atomic only within one file
  // system.
  fs::path temp = collection();
  temp += temp_suffix();
  int err = 0;
  zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("cannot create " + temp.string());
  // Drops the unfinished archive and throws, so the code after a call to it does not run.
  auto fail = [&](const std::string& what) {
    zip_discard(z);
    std::error_code ec;
    fs::remove(temp, ec);
    throw std::runtime_error(what);
  };
  if (zip_dir_add(z, "shareFile1", ZIP_FL_ENC_UTF_8) < 0 || zip_dir_add(z, "shareFile1/arb", ZIP_FL_ENC_UTF_8) < 0)
    fail("cannot add the collection's folders");
  // An empty collection still unpacks into a file, so that the app installs
  // an empty list instead of reporting a failed extraction.
  if (count == 0) {
    static const char kNote[] = "no songs yet\n";
    // libzip reads the buffer only in zip_close, so the note is static; the final 0 tells libzip
    // not to free it.
    zip_source_t* src = zip_source_buffer(z, kNote, sizeof kNote - 1, 0);
    if (!src || zip_file_add(z, "shareFile1/arb/empty.txt", src, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive owns a source only once it has been added; until then it must be freed here.
      if (src) zip_source_free(src);
      fail("cannot add the collection's note");
    }
  }
  for (int n = 1; n <= count; ++n) {
    std::string name = "shareFile1/arb/" + std::to_string(n) + ".ini";
    // Length -1 takes the file to its end. The contents are read in zip_close, so the song files
    // must stay in place until then.
    zip_source_t* src = zip_source_file(z, song(n).c_str(), 0, -1);
    if (!src) fail("missing song file " + song(n).string());
    if (zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(src);
      fail("cannot add " + name);
    }
  }
  // The archive is written here. After a failure it is still open, and the message is copied
  // before zip_discard frees it.
  if (zip_close(z) != 0) {
    std::string why = zip_strerror(z);
    zip_discard(z);
    std::error_code ec;
    fs::remove(temp, ec);
    throw std::runtime_error("cannot write the collection: " + why);
  }
  fs::rename(temp, collection());
}

void write_whole(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  fs::path temp = path;
  temp += temp_suffix();
  {
    // The inner block closes the stream before the rename; the flush brings buffered write errors
    // out in time for the check.
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    if (!f) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  fs::rename(temp, path);
}

std::optional<std::string> read_file(const fs::path& path, size_t max) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec || size > max) return std::nullopt;
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::string out(static_cast<size_t>(size), '\0');
  f.read(out.data(), static_cast<std::streamsize>(size));
  // Catches a file that shrank after its size was taken.
  if (static_cast<size_t>(f.gcount()) != size) return std::nullopt;
  return out;
}

}  // namespace mk::server
