#include "export/export_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "platform/storage.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

// An unlocked temporary file written to this recently may belong to an
// export that has created it and not yet locked it.
constexpr auto kSettled = std::chrono::seconds(5);
// Left free after an export: a full disk breaks everything else.
constexpr std::uintmax_t kReserveBytes = 16u << 20;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "NAME.wav" (or .mid, .midi) followed by `rest`.
bool export_output(const std::string& name, size_t end) {
  std::string base = name.substr(0, end);
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  return ends_with(base, ".wav") || ends_with(base, ".mid") || ends_with(base, ".midi");
}

// An export's temporary name: the project's temporary names, and the
// "OUT.wav.partNNN" of versions before them.
bool export_temp_name(const std::string& name) {
  if (is_temp_name(name)) {
    const size_t at = name.rfind(".tmp-");
    return at != std::string::npos && export_output(name, at);
  }
  const size_t at = name.rfind(".part");
  if (at == std::string::npos || at + 5 == name.size()) return false;
  for (size_t i = at + 5; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return export_output(name, at);
}

}  // namespace

ExportFile::ExportFile(fs::path out) : out_(std::move(out)), temp_(temp_path_for(out_)) {
  // A new file of an unpredictable name that follows no link planted there,
  // locked at once: the lock goes with the process, however it ends.
  fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

ExportFile::~ExportFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) {
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

bool ExportFile::commit() {
  if (fd_ < 0 || committed_) return false;
  const bool synced = ::fsync(fd_) == 0;
  std::error_code ec;
  if (synced) fs::rename(temp_, out_, ec);
  if (!synced || ec) return false;  // the destructor removes the temporary file
  committed_ = true;
  ::close(fd_);
  fd_ = -1;
  sync_parent_folder(out_);
  return true;
}

int remove_dead_exports(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> dead;
  const auto now = fs::file_time_type::clock::now();
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entry;
    if (!it->is_regular_file(entry) || it->is_symlink(entry)) continue;
    if (!export_temp_name(it->path().filename().string())) continue;
    const auto written = fs::last_write_time(it->path(), entry);
    if (entry || now - written < kSettled) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // A running export holds its lock; a dead one's went with its process.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) dead.push_back(it->path());
    ::close(fd);
  }
  int removed = 0;
  for (const auto& p : dead)
    if (fs::remove(p, ec)) ++removed;
  return removed;
}

bool room_for(const fs::path& out, std::uintmax_t bytes, std::string& error) {
  std::error_code ec;
  const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
  const fs::space_info space = fs::space(folder, ec);
  if (ec) return true;  // no answer: the write itself will tell
  if (space.available >= bytes && space.available - bytes >= kReserveBytes) return true;
  auto mb = [](std::uintmax_t b) { return std::to_string((b + (1u << 20) - 1) >> 20) + " MB"; };
  error = "not enough free space for " + out.string() + ": it needs " + mb(bytes) + ", " +
          mb(space.available) + " are free";
  return false;
}

}  // namespace mk
