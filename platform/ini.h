// INI documents: "[section]" lines and "key=value" lines.
//
// Reading is forgiving: a value may stand in double quotes (they are taken
// off), blank lines and lines starting with ";" or "#" are skipped, a line
// that is neither a section nor a key is ignored, keys before any section
// belong to the section "". A missing key gives the caller's default; a
// value that is not a number reads as the default when a number is asked.
// Numbers are written as plain decimal text ("3", "0.9715318").
// Section and key names are matched exactly. Order of sections and keys is
// kept, so a document read and written again keeps its shape. Sections and
// keys are found through hash indexes: reading a document and writing a key
// take time in proportion to the text, however many keys it holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/storage.h"

namespace mk {

class IniDocument {
 public:
  static IniDocument parse(std::string_view text);
  std::string to_text() const;

  bool has_section(std::string_view section) const;
  bool has_key(std::string_view section, std::string_view key) const;
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  std::string read_string(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
  double read_real(std::string_view section, std::string_view key, double fallback) const;

  void write_string(std::string_view section, std::string_view key, std::string_view value);
  void write_real(std::string_view section, std::string_view key, double value);
  void remove_key(std::string_view section, std::string_view key);
  void remove_section(std::string_view section);

  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
    // Key name -> its place in `keys`.
    std::unordered_map<std::string, size_t> index;
  };
  const std::vector<Section>& sections() const { return sections_; }

 private:
  Section* find(std::string_view section);
  const Section* find(std::string_view section) const;
  Section& find_or_add(std::string_view section);
  static void set(Section& s, std::string key, std::string value);
  std::vector<Section> sections_;
  // Section name -> its place in `sections_`.
  std::unordered_map<std::string, size_t> index_;
};

// The largest INI file read: the online collection's list file of 100,000
// songs is some 25 MB.
inline constexpr std::uintmax_t kMaxIniBytes = 64ull << 20;

// An INI document of the app's storage, opened, used and closed within one
// handler. Opening a missing or unreadable file gives an empty document; a
// file over kMaxIniBytes reads as empty too and is never written over.
// close() writes the document back whole (temporary file and rename) when it
// was changed; the destructor closes too.
class IniFile {
 public:
  IniFile(Storage& storage, std::string path);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  bool existed() const { return existed_; }
  IniDocument& doc() { return doc_; }

  std::string read_string(std::string_view section, std::string_view key,
                          std::string_view fallback) const {
    return doc_.read_string(section, key, fallback);
  }
  double read_real(std::string_view section, std::string_view key, double fallback) const {
    return doc_.read_real(section, key, fallback);
  }
  bool has_section(std::string_view section) const { return doc_.has_section(section); }
  void write_string(std::string_view section, std::string_view key, std::string_view value) {
    doc_.write_string(section, key, value);
    dirty_ = true;
  }
  void write_real(std::string_view section, std::string_view key, double value) {
    doc_.write_real(section, key, value);
    dirty_ = true;
  }
  // Writes the document if it changed; false when the write failed, which
  // is also said on stderr with its reason (the old file stays).
  bool close();

 private:
  Storage& storage_;
  std::string path_;
  IniDocument doc_;
  bool existed_ = false;
  bool dirty_ = false;
  bool closed_ = false;
  bool refused_ = false;  // over kMaxIniBytes: kept as it is
};

// Decimal text of a number: whole numbers without a fraction, others in the
// shortest form that reads back to the same value.
std::string number_text(double value);
// Reads a decimal number at the start of a text (leading spaces allowed);
// nothing when the text does not start with one.
std::optional<double> parse_number(std::string_view text);

}  // namespace mk
