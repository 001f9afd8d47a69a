/*
 * Maps names relative to one of two folders onto real paths and does the file work there,
 * reporting trouble through return values. Storage methods that take a name first send it through
 * inside(), and go no further when that gives nothing. Content is read by read_file() and written
 * by write_file_atomic(), whose reason for failing travels as text into last_error_ by way of
 * failed(). The constructor sweeps the root for leftovers by the shape of their names alone, so it
 * has to run while no write into that folder is under way.
 */
#include "platform/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/byte_order_mark.h"
#include "platform/zip.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

// Joins a relative path onto a base folder, refusing anything that would
// climb out of it. Leading slashes mean the base itself.
std::optional<fs::path> inside(const fs::path& base, std::string_view rel) {
  // depth counts the parts added beyond the base, so ".." can undo those and no more: "a/../b"
  // gives base/b, while "a/../.." is refused at the second "..".
  fs::path out = base;
  size_t depth = 0;
  size_t i = 0;
  // The <= allows a last pass with i at the end, for an empty path or one ending in a slash; it
  // finds an empty part and stops. An empty path thus gives the base itself.
  while (i <= rel.size()) {
    size_t j = rel.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = rel.size();
    std::string_view part = rel.substr(i, j - i);
    i = j + 1;
    // Doubled and leading slashes leave empty parts, so "/a//b" becomes base/a/b.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (depth == 0) return std::nullopt;
      out = out.parent_path();
      --depth;
      continue;
    }
    // System calls stop reading a path at a zero byte, so the path opened would differ from the
    // one checked here.
    if (part.find('\0') != std::string_view::npos) return std::nullopt;
    out /= fs::path(std::string(part));
    ++depth;
  }
  // A link inside the folder must not lead outside it; a path that cannot
  // be resolved (a link loop, a folder it may not look into) is refused.
  std::error_code ec;
  // weakly_canonical resolves the links of the part that exists and keeps the rest, so a file
  // about to be created passes too.
  fs::path canon_base = fs::weakly_canonical(base, ec);
  if (ec) return std::nullopt;
  fs::path canon = fs::weakly_canonical(out, ec);
  if (ec) return std::nullopt;
  auto b = canon_base.begin(), c = canon.begin();
  // Compared part by part, not as text: "/data/app2" begins with the text "/data/app" but is not
  // inside it.
  for (; b != canon_base.end(); ++b, ++c) {
    if (c == canon.end() || *b != *c) return std::nullopt;
  }
  // The path is returned with its links unresolved, so remove() and rename() can still tell a link
  // from a file.
  return out;
}

constexpr std::string_view kTempMark = ".tmp-";
// Sixteen digits of four bits each use up the 64-bit value in random_suffix(). hex_suffix() wants
// exactly this many, so after a change leftovers with the former length would no longer be
// recognised.
constexpr size_t kSuffixDigits = 16;

// A write past the file-size limit fails with EFBIG instead of ending the
// process. Set before every write: the cost is nothing beside the sync.
void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

// The last mark must be followed by exactly 16 lower-case hex digits up to the end of the name.
// "notes.tmp-old" and "a.tmp-12" fail, which spares ordinary files that merely contain the mark.
bool hex_suffix(std::string_view name, std::string_view mark) {
  size_t at = name.rfind(mark);
  if (at == std::string_view::npos || name.size() - at - mark.size() != kSuffixDigits) return false;
  for (char c : name.substr(at + mark.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes temporary files and unpacking folders of writes that were cut
// short (a crash or power loss in the middle of a save).
void remove_interrupted(const fs::path& root) {
  std::error_code ec;
  // Paths are gathered first and deleted after the walk, since removing entries under a running
  // iterator could upset it.
  std::vector<fs::path> stale;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code entry_ec;  // an entry that cannot be looked at is left alone
    const bool link = it->is_symlink(entry_ec);
    const bool folder = !link && it->is_directory(entry_ec);
    // Unpacking folders count only directly under the root. The walk does not enter them, because
    // remove_all takes their contents along.
    if (it.depth() == 0 && folder && name.rfind(kZipStagingPrefix, 0) == 0 && hex_suffix(name, kZipStagingPrefix)) {
      stale.push_back(it->path());
      it.disable_recursion_pending();
    } else if (!folder && !entry_ec && is_temp_name(name)) {
      stale.push_back(it->path());
    }
  }
  // Errors are passed over; a leftover that cannot be deleted stays for the next sweep.
  for (const auto& p : stale) fs::remove_all(p, ec);
}

}  // namespace

std::string random_suffix() {
  // From the system's random source each time, so that no name follows
  // from the ones seen before.
  static thread_local std::random_device source;
  static const char* hex = "0123456789abcdef";
  std::string out(kSuffixDigits, '0');
  // One draw fills the upper 32 bits and the other the lower 32.
  std::uint64_t v = (static_cast<std::uint64_t>(source()) << 32) ^ source();
  for (char& c : out) {
    c = hex[v & 15];
    v >>= 4;
  }
  return out;
}

// The suffix is added to the file name without a separator, so the temporary file lies in the same
// folder as its target. The later rename depends on this, as it cannot cross file systems.
fs::path temp_path_for(const fs::path& path) {
  fs::path tmp = path;
  tmp += std::string(kTempMark) + random_suffix();
  return tmp;
}

bool is_temp_name(std::string_view file_name) { return hex_suffix(file_name, kTempMark); }

bool sync_parent_folder(const fs::path& path) {
  // A bare file name has no parent part; its folder is the current one.
  fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
  ::close(fd);
  return ok;
}

Storage::Storage(fs::path root, fs::path app_files)
    : root_(std::move(root)), app_files_(std::move(app_files)) {
  ignore_file_size_signal();
  std::error_code ec;
  // A failure is not reported here: the sweep then finds nothing to walk, and write_file_atomic()
  // tries again to make the folders.
  fs::create_directories(root_, ec);
  remove_interrupted(root_);
}

// Returns false so that callers can end with "return failed(...)". A later success does not clear
// the text.
bool Storage::failed(std::string text) {
  last_error_ = std::move(text);
  return false;
}

std::optional<fs::path> Storage::resolve(std::string_view path) const {
  return inside(root_, path);
}

std::optional<fs::path> Storage::resolve_app_file(std::string_view path) const {
  return inside(app_files_, path);
}

bool Storage::exists(std::string_view path) const {
  auto p = resolve(path);
  std::error_code ec;
  return p && fs::exists(*p, ec);
}

std::vector<std::string> Storage::list(std::string_view folder) const {
  std::vector<std::string> names;
  auto p = resolve(folder);
  std::error_code ec;
  if (!p) return names;
  // Names come in the order the file system gives them, temporary ones included. An error midway
  // ends the list with what was found so far.
  for (auto it = fs::directory_iterator(*p, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

bool Storage::app_file_exists(std::string_view path) const {
  auto p = resolve_app_file(path);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

std::optional<std::string> read_file(const fs::path& path, std::uintmax_t max_bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  // Checked before reading, so that an oversized file costs no memory.
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buf[65536];
  // The last block is usually short: read() then fails, yet gcount() still tells how much arrived.
  // A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() > max_bytes) return std::nullopt;  // it grew while being read
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool write_file_atomic(const fs::path& path, std::string_view bytes, std::string* error, unsigned mode) {
  auto fail = [&](const std::string& what, int code) {
    if (error) *error = path.string() + ": " + what + ": " + std::strerror(code);
    return false;
  };
  ignore_file_size_signal();
  std::error_code ec;
  // An error here is left to open() below, which fails when the folder is missing.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  const fs::path tmp = temp_path_for(path);
  // O_EXCL with O_CREAT never follows a link planted at the name.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return fail("cannot create a temporary file", errno);
  auto give_up = [&](const std::string& what, int code) {
    ::close(fd);
    // The error code came in by value, so neither the close nor this removal can replace the
    // reason that gets reported.
    fs::remove(tmp, ec);
    return fail(what, code);
  };
  // The umask may have taken bits off; a private file is made private anyway.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 && mode == kPrivateFileMode) return give_up("chmod", errno);
  size_t done = 0;
  while (done < bytes.size()) {
    // write() may take fewer bytes than asked for; done marks where the next call goes on.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 sets no errno, so it is reported as a full disk.
    if (n <= 0) return give_up("write", n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  // The contents must be on disk before the rename; otherwise a power loss could leave the new
  // name on an incomplete file.
  if (::fsync(fd) != 0) return give_up("sync", errno);
  // give_up() is not used here, because it would close the descriptor a second time.
  if (::close(fd) != 0) {
    fs::remove(tmp, ec);
    return fail("close", errno);
  }
  // Replaces the target in one step: a reader opening the path gets either the old file or the new
  // one, whole.
  fs::rename(tmp, path, ec);
  if (ec) {
    // Saved first, since the removal overwrites ec.
    int code = ec.value();
    fs::remove(tmp, ec);
    return fail("rename", code);
  }
  if (!sync_parent_folder(path)) return fail("sync folder", errno);
  return true;
}

std::optional<std::string> Storage::read_text(std::string_view path, std::uintmax_t max_bytes) const {
  auto p = resolve(path);
  if (!p) return std::nullopt;
  return read_file(*p, max_bytes);
}

bool Storage::write_text(std::string_view path, std::string_view text) {
  auto p = resolve(path);
  if (!p) return failed(std::string(path) + ": not a storage path");
  std::string error;
  if (!write_file_atomic(*p, text, &error)) return failed(std::move(error));
  return true;
}

std::optional<std::vector<std::string>> Storage::read_lines(std::string_view path) const {
  auto text = read_text(path);
  if (!text) return std::nullopt;
  std::vector<std::string> lines;
  size_t i = 0;
  const std::string_view t = skip_byte_order_mark(*text);
  // "a\r\nb\n" gives "a" and "b": after the last break i equals the size, so no empty line is
  // added. An empty file gives no lines, and a lone "\n" gives one empty line.
  while (i < t.size()) {
    size_t j = t.find('\n', i);
    if (j == std::string_view::npos) j = t.size();
    size_t end = j;
    // The test end > i keeps an empty line from looking at the character before it, which belongs
    // to the previous line or lies before the text.
    if (end > i && t[end - 1] == '\r') --end;
    lines.emplace_back(t.substr(i, end - i));
    i = j + 1;
  }
  return lines;
}

// A line that itself contains "\n" comes back from read_lines() as two. No lines at all write an
// empty file.
bool Storage::write_lines(std::string_view path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += '\n';
  }
  return write_text(path, text);
}

// The source is read whole into memory before the write begins, so kMaxReadBytes limits what can
// be copied, and copying a file onto itself keeps its contents.
bool Storage::copy(std::string_view from, std::string_view to) {
  auto a = resolve(from);
  auto bytes = a ? read_file(*a) : std::nullopt;
  if (!bytes) return failed(std::string(from) + ": cannot be read");
  return write_text(to, *bytes);
}

bool Storage::copy_app_file(std::string_view from, std::string_view to) {
  auto a = resolve_app_file(from);
  auto bytes = a ? read_file(*a) : std::nullopt;
  if (!bytes) return failed(std::string(from) + ": no such shipped file");
  return write_text(to, *bytes);
}

bool Storage::remove(std::string_view path) {
  auto p = resolve(path);
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link is refused even when it points to a file.
  if (!p || *p == root_ || !fs::is_regular_file(fs::symlink_status(*p, ec))) return false;
  return fs::remove(*p, ec);
}

bool Storage::remove_folder(std::string_view path) {
  auto p = resolve(path);
  std::error_code ec;
  // equivalent() compares the folders themselves rather than their spelling, so a link that leads
  // back to the root is refused too.
  if (!p || fs::equivalent(*p, root_, ec) || !fs::is_directory(*p, ec)) return false;
  fs::remove_all(*p, ec);
  return !ec;
}

bool Storage::make_folder(std::string_view path) {
  auto p = resolve(path);
  std::error_code ec;
  if (!p) return false;
  fs::create_directories(*p, ec);
  // The answer is the end state: a folder that already existed counts as success, a file of that
  // name as failure.
  return fs::is_directory(*p, ec);
}

bool Storage::rename(std::string_view from, std::string_view to) {
  auto a = resolve(from);
  auto b = resolve(to);
  if (!a || !b) return failed(std::string(from) + " -> " + std::string(to) + ": not a storage path");
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(*a, ec))) return failed(std::string(from) + ": not a file");
  if (b->has_parent_path()) fs::create_directories(b->parent_path(), ec);
  fs::rename(*a, *b, ec);
  if (ec) return failed(std::string(to) + ": " + ec.message());
  // The move is already done at this point, so the result of the sync does not change the answer.
  sync_parent_folder(*b);
  return true;
}

std::vector<std::string> Storage::list_files(std::string_view folder) const {
  std::vector<std::string> names;
  auto p = resolve(folder);
  std::error_code ec;
  if (!p || !fs::is_directory(*p, ec)) return names;
  for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  // Sorted by bytes: "10.txt" comes before "2.txt", and capitals before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<uintmax_t> Storage::file_size(std::string_view path) const {
  auto p = resolve(path);
  std::error_code ec;
  if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
  uintmax_t n = fs::file_size(*p, ec);
  if (ec) return std::nullopt;
  return n;
}

std::string encode_base64(std::string_view bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Three bytes make four digits of six bits: "Man" is 0x4D616E, split into 19, 22, 5, 46, giving
  // "TWFu". Writing i + 2 < size avoids the wrap that size - 2 would have for short input.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts keep bytes from 0x80 up from turning negative and setting the higher bits.
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += abc[v & 63];
  }
  // One byte left fills two digits: "M" gives "TQ==". Two left fill three: "Ma" gives "TWE=".
  if (i + 1 == bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> decode_base64(std::string_view text) {
  // Built once, on first use. Characters outside the alphabet, "=" among them, hold -1.
  static const auto value = [] {
    std::array<signed char, 256> v{};
    v.fill(-1);
    const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(abc[i])] = static_cast<signed char>(i);
    return v;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    unsigned n = 0;
    int pad = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      int v = value[static_cast<unsigned char>(c)];
      // Padding is accepted only in the last two places of the last group. Anywhere else "=" falls
      // through to the refusal below, by its -1.
      if (c == '=' && last && j >= 2) {
        ++pad;
        v = 0;
      } else if (v < 0 || pad > 0) {
        return std::nullopt;  // not of the alphabet, or a digit after padding
      }
      n = (n << 6) | static_cast<unsigned>(v);
    }
    out += static_cast<char>((n >> 16) & 0xFF);
    // Each "=" takes one byte off the group: "TQ==" has two and yields just "M".
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

std::optional<std::string> Storage::base64(std::string_view path) const {
  auto bytes = read_text(path);
  if (!bytes) return std::nullopt;
  return encode_base64(*bytes);
}

}  // namespace mk
