#include "platform/storage.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/byte_order_mark.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

// Joins a relative path onto a base folder, refusing anything that would
// climb out of it. Leading slashes mean the base itself.
std::optional<fs::path> inside(const fs::path& base, std::string_view rel) {
  fs::path out = base;
  size_t depth = 0;
  size_t i = 0;
  while (i <= rel.size()) {
    size_t j = rel.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = rel.size();
    std::string_view part = rel.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (depth == 0) return std::nullopt;
      out = out.parent_path();
      --depth;
      continue;
    }
    if (part.find('\0') != std::string_view::npos) return std::nullopt;
    out /= fs::path(std::string(part));
    ++depth;
  }
  // A link inside the folder must not lead outside it.
  std::error_code ec;
  fs::path canon_base = fs::weakly_canonical(base, ec);
  if (ec) return out;
  fs::path canon = fs::weakly_canonical(out, ec);
  if (ec) return out;
  auto b = canon_base.begin(), c = canon.begin();
  for (; b != canon_base.end(); ++b, ++c) {
    if (c == canon.end() || *b != *c) return std::nullopt;
  }
  return out;
}

}  // namespace

Storage::Storage(fs::path root, fs::path app_files)
    : root_(std::move(root)), app_files_(std::move(app_files)) {
  std::error_code ec;
  fs::create_directories(root_, ec);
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

bool Storage::app_file_exists(std::string_view path) const {
  auto p = resolve_app_file(path);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

std::optional<std::string> read_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

bool write_file_atomic(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(rng() % 1000000);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> Storage::read_text(std::string_view path) const {
  auto p = resolve(path);
  if (!p) return std::nullopt;
  return read_file(*p);
}

bool Storage::write_text(std::string_view path, std::string_view text) {
  auto p = resolve(path);
  if (!p) return false;
  return write_file_atomic(*p, text);
}

std::optional<std::vector<std::string>> Storage::read_lines(std::string_view path) const {
  auto text = read_text(path);
  if (!text) return std::nullopt;
  std::vector<std::string> lines;
  size_t i = 0;
  const std::string_view t = skip_byte_order_mark(*text);
  while (i < t.size()) {
    size_t j = t.find('\n', i);
    if (j == std::string_view::npos) j = t.size();
    size_t end = j;
    if (end > i && t[end - 1] == '\r') --end;
    lines.emplace_back(t.substr(i, end - i));
    i = j + 1;
  }
  return lines;
}

bool Storage::write_lines(std::string_view path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += '\n';
  }
  return write_text(path, text);
}

bool Storage::copy(std::string_view from, std::string_view to) {
  auto a = resolve(from);
  if (!a) return false;
  auto bytes = read_file(*a);
  if (!bytes) return false;
  return write_text(to, *bytes);
}

bool Storage::copy_app_file(std::string_view from, std::string_view to) {
  auto a = resolve_app_file(from);
  if (!a) return false;
  auto bytes = read_file(*a);
  if (!bytes) return false;
  return write_text(to, *bytes);
}

bool Storage::remove(std::string_view path) {
  auto p = resolve(path);
  std::error_code ec;
  if (!p || *p == root_ || !fs::is_regular_file(fs::symlink_status(*p, ec))) return false;
  return fs::remove(*p, ec);
}

bool Storage::remove_folder(std::string_view path) {
  auto p = resolve(path);
  std::error_code ec;
  if (!p || fs::equivalent(*p, root_, ec) || !fs::is_directory(*p, ec)) return false;
  fs::remove_all(*p, ec);
  return !ec;
}

bool Storage::make_folder(std::string_view path) {
  auto p = resolve(path);
  std::error_code ec;
  if (!p) return false;
  fs::create_directories(*p, ec);
  return fs::is_directory(*p, ec);
}

std::vector<std::string> Storage::list_files(std::string_view folder) const {
  std::vector<std::string> names;
  auto p = resolve(folder);
  std::error_code ec;
  if (!p || !fs::is_directory(*p, ec)) return names;
  for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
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
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += abc[v & 63];
  }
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

std::optional<std::string> Storage::base64(std::string_view path) const {
  auto bytes = read_text(path);
  if (!bytes) return std::nullopt;
  return encode_base64(*bytes);
}

}  // namespace mk
