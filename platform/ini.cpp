/*
 * Turns INI text into sections and keys, edits them in memory and turns them back into text.
 * Parsing and the write calls go through the same helpers, so both treat duplicates alike. Vectors
 * keep the order of sections and keys, and each has a hash index of positions that must match it
 * after every change. The file wrapper reads when constructed and writes the whole document at its
 * first close, if it was marked changed.
 */
#include "platform/ini.h"

#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/byte_order_mark.h"

namespace mk {

namespace {

// The carriage return counts as a blank, so lines ending in CR LF lose it here.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A file of storage that exists and is larger than an INI file may be.
bool too_large(const Storage& storage, const std::string& path) {
  auto real = storage.resolve(path);
  std::error_code ec;
  if (!real || !std::filesystem::is_regular_file(*real, ec)) return false;
  auto size = std::filesystem::file_size(*real, ec);
  return !ec && size > kMaxIniBytes;
}

}  // namespace

std::string number_text(double value) {
  if (!std::isfinite(value)) return "0";
  // Below 1e15 a double holds whole numbers exactly and their text fits the buffer. Negative zero
  // passes this test too and prints as "-0", hence the replacement below.
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    std::string s = buf;
    return s == "-0" ? "0" : s;
  }
  return shortest_double_text(value);
}

// One leading plus sign is taken off first. Blank text, infinity and NaN give nothing, so
// read_real then returns its fallback.
std::optional<double> parse_number(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  auto v = read_double_prefix(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// A header met again goes on filling the first section of that name, and a repeated key keeps its
// first place with the last value: a=1, b=2, a=3 gives a=3, b=2.
IniDocument IniDocument::parse(std::string_view text) {
  text = skip_byte_order_mark(text);
  IniDocument doc;
  Section* current = nullptr;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = trim(text.substr(i, j - i));
    i = j + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // The current section stays as it was, so keys below a damaged header join the section
      // before it.
      if (close == std::string_view::npos) continue;  // damaged header: skip it
      // Adding a section can move the vector's elements; the pointer is replaced in the same step,
      // so it never keeps an old place.
      current = &doc.find_or_add(trim(line.substr(1, close - 1)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(trim(line.substr(0, eq)));
    std::string_view value = trim(line.substr(eq + 1));
    // One pair of quotes comes off after trimming, so blanks inside them stay. The size test keeps
    // a lone quote character.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (key.empty()) continue;
    if (!current) current = &doc.find_or_add("");
    set(*current, std::move(key), std::string(value));
  }
  return doc;
}

std::string IniDocument::to_text() const {
  std::string out;
  // A first key that itself starts with a byte-order mark would lose it to
  // the reader, which skips one mark at the start: a mark of our own goes
  // before it, and the reader takes that one.
  if (!sections_.empty() && sections_.front().name.empty() && !sections_.front().keys.empty() &&
      skip_byte_order_mark(sections_.front().keys.front().first).size() !=
          sections_.front().keys.front().first.size())
    out += kByteOrderMark;
  for (const auto& s : sections_) {
    // The unnamed section needs no header when it stands first. Anywhere else it gets "[]", which
    // parse reads as the empty name; without it the keys would join the section above.
    if (!s.name.empty() || &s != &sections_.front()) out += "[" + s.name + "]\n";
    for (const auto& kv : s.keys) {
      out += kv.first;
      out += '=';
      // Values with leading or trailing blanks keep them through quotes, and
      // so do values that are themselves in quotes.
      const std::string& v = kv.second;
      auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
      // parse takes off one pair, so a value "x" that includes its quotes is written as ""x"" and
      // reads back whole.
      bool quote = !v.empty() && (blank(v.front()) || blank(v.back()) ||
                                  (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
      if (quote) out += '"';
      out += v;
      if (quote) out += '"';
      out += '\n';
    }
  }
  return out;
}

IniDocument::Section* IniDocument::find(std::string_view section) {
  auto it = index_.find(std::string(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

const IniDocument::Section* IniDocument::find(std::string_view section) const {
  auto it = index_.find(std::string(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section& IniDocument::find_or_add(std::string_view section) {
  if (Section* s = find(section)) return *s;
  index_.emplace(std::string(section), sections_.size());
  sections_.push_back({std::string(section), {}, {}});
  return sections_.back();
}

void IniDocument::set(Section& s, std::string key, std::string value) {
  // emplace copies the key, so it can still be moved into the vector. For a known key the index is
  // unchanged.
  auto [it, added] = s.index.emplace(key, s.keys.size());
  if (added)
    s.keys.emplace_back(std::move(key), std::move(value));
  else
    s.keys[it->second].second = std::move(value);
}

bool IniDocument::has_section(std::string_view section) const { return find(section) != nullptr; }

bool IniDocument::has_key(std::string_view section, std::string_view key) const {
  return value(section, key).has_value();
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  if (!s) return std::nullopt;
  auto it = s->index.find(std::string(key));
  if (it == s->index.end()) return std::nullopt;
  return s->keys[it->second].second;
}

std::string IniDocument::read_string(std::string_view section, std::string_view key,
                                     std::string_view fallback) const {
  auto v = value(section, key);
  return v ? *v : std::string(fallback);
}

double IniDocument::read_real(std::string_view section, std::string_view key, double fallback) const {
  auto v = value(section, key);
  if (!v) return fallback;
  auto n = parse_number(*v);
  return n ? *n : fallback;
}

void IniDocument::write_string(std::string_view section, std::string_view key, std::string_view value) {
  // Line breaks would split the entry; they are written as spaces.
  std::string v(value);
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  set(find_or_add(section), std::string(key), std::move(v));
}

void IniDocument::write_real(std::string_view section, std::string_view key, double value) {
  write_string(section, key, number_text(value));
}

void IniDocument::remove_key(std::string_view section, std::string_view key) {
  Section* s = find(section);
  if (!s) return;
  auto it = s->index.find(std::string(key));
  if (it == s->index.end()) return;
  // Entries behind the erased one move down a place (of a, b, c without b, c goes from 2 to 1), so
  // the index is built anew.
  s->keys.erase(s->keys.begin() + static_cast<std::ptrdiff_t>(it->second));
  s->index.clear();
  for (size_t i = 0; i < s->keys.size(); ++i) s->index.emplace(s->keys[i].first, i);
}

void IniDocument::remove_section(std::string_view section) {
  if (!find(section)) return;
  std::erase_if(sections_, [&](const Section& s) { return s.name == section; });
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(sections_[i].name, i);
}

// The storage is kept by reference and used again in close(), so it must outlive this object.
IniFile::IniFile(Storage& storage, std::string path) : storage_(storage), path_(std::move(path)) {
  if (auto text = storage_.read_text(path_, kMaxIniBytes)) {
    existed_ = true;
    doc_ = IniDocument::parse(*text);
  } else if (too_large(storage_, path_)) {
    // Too large to be one of the app's files: read as empty, and never
    // written over, so that nothing of it is lost.
    refused_ = true;
    std::fprintf(stderr, "maqamkeys: %s is over %llu bytes: not read\n", path_.c_str(),
                 static_cast<unsigned long long>(kMaxIniBytes));
  }
}

// The result is dropped here; a caller that must know of a failed write calls close() itself
// first.
IniFile::~IniFile() { close(); }

bool IniFile::close() {
  if (closed_) return true;
  // Set before the write, so there is one attempt: after a failed close() the destructor does not
  // try again, and later calls return true.
  closed_ = true;
  if (!dirty_) return true;
  // Changes to a refused file end here, unsaved.
  if (refused_) return false;
  if (storage_.write_text(path_, doc_.to_text())) return true;
  // Most handlers close by leaving their scope: the failure is said here,
  // once, and the old file is kept.
  std::fprintf(stderr, "maqamkeys: not written: %s\n", storage_.last_error().c_str());
  return false;
}

}  // namespace mk
