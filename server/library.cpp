/*
 * Carries songs, sheets and texts from outside into the database, checking each before it is
 * stored. An upload is checked, stored with the facts read from its file, and later approved or
 * rejected by its id; a zip archive is checked whole and published in one call. The checks on
 * uploads, sheets and texts report a problem as a string, empty for success, while a failed import
 * throws.
 */
#include "server/library.h"

#include <zip.h>

#include <chrono>
#include <map>
#include <ostream>
#include <stdexcept>

#include "server/codecs.h"
#include "server/data_folder.h"
#include "server/publication.h"
#include "server/schema.h"

namespace mk::server {

namespace fs = std::filesystem;

namespace {

// An imported collection holds at most the songs the app reads of a page,
// each within the song file's cap.
constexpr std::int64_t kMaxImportEntries = kMaxSongNumber;

std::int64_t now_s() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The database must not be null: it is dereferenced at once, for the store and for the migration,
// which runs before any other method can be called.
Library::Library(std::unique_ptr<Database> db) : db_(std::move(db)), store_(*db_) { migrate(*db_); }

void Library::start_up(const fs::path& data, std::ostream& log) {
  // The folder is adopted first, so that the check of the packed collection sees the database as
  // adoption left it.
  adopt_data_folder(*db_, data, log);
  if (check_collection(*db_)) log << "the packed collection was built again from the published songs\n";
}

std::string Library::check_upload(std::string_view song_file, SongCheck& check) {
  check = check_song_file(song_file);
  return check.problem;
}

// Checks nothing itself: `check` must come from check_upload() on the same bytes and hold no
// problem, as receive_upload() ensures.
std::int64_t Library::store_upload(std::string_view song_file, const SongCheck& check, const std::string& name,
                                   const std::string& client) {
  Upload u;
  u.name = name;
  u.client = client;
  u.received_at = now_s();
  const SongSummary& s = check.summary;
  u.title = s.title;
  u.performer = s.performer;
  u.mail = s.mail;
  u.country = s.country;
  u.maqam = s.maqam;
  u.instruments = s.instruments;
  // Whole seconds, rounded down: 59900 ms is stored as 59.
  u.seconds = s.last_ms / 1000;  // the performance as played
  u.presses = s.presses;
  u.cells = s.cells;
  u.bytes = static_cast<int>(song_file.size());
  return store_.add_upload(u, song_file);
}

// `id` may be null, and is written only when the upload was stored.
std::string Library::receive_upload(std::string_view song_file, const std::string& name, const std::string& client,
                                    std::int64_t* id) {
  SongCheck check;
  if (auto problem = check_upload(song_file, check); !problem.empty()) return problem;
  std::int64_t got = store_upload(song_file, check, name, client);
  if (id) *id = got;
  return "";
}

std::optional<int> Library::approve(std::int64_t id) { return publish_upload(*db_, id); }

bool Library::reject(std::int64_t id) { return store_.reject(id); }

std::string Library::add_sheet(int page, int song, std::string_view jpeg) {
  if (page != 0 && page != 1) return "the page is 0 or 1";
  if (song < 1 || song > kMaxSongNumber) return "the song number is 1 to " + std::to_string(kMaxSongNumber);
  if (jpeg.size() > kMaxSheetBytes) return "larger than " + std::to_string(kMaxSheetBytes) + " bytes";
  // The size test comes first so that the three indexed bytes exist. The casts matter where char
  // is signed: a plain 0xFF byte would compare as -1. Only these opening bytes are looked at; the
  // picture is not decoded.
  if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8 ||
      static_cast<unsigned char>(jpeg[2]) != 0xFF)
    return "not a JPEG picture";
  store_.add_sheet(page, song, jpeg);
  return "";
}

std::string Library::add_text(int song, std::string_view text) {
  if (song < 1 || song > kMaxSongNumber) return "the song number is 1 to " + std::to_string(kMaxSongNumber);
  if (text.size() > kMaxTextBytes) return "larger than " + std::to_string(kMaxTextBytes) + " bytes";
  if (text.empty()) return "the text is empty";
  // A zero byte is valid UTF-8, so it needs a test of its own.
  if (!valid_utf8(text) || text.find('\0') != std::string_view::npos) return "not UTF-8 text";
  store_.add_text(song, text);
  return "";
}

int Library::import_collection(const fs::path& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) throw std::runtime_error("cannot open " + path.string() + " as a zip file");
  // Closes the archive on every way out, the throws below included, and writes nothing back to it.
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(z, [](zip_t* p) { zip_discard(p); });
  // Song n of either page's folder, in number order; nothing else is read.
  std::map<long long, zip_uint64_t> entries;
  zip_int64_t n = zip_get_num_entries(z, 0);
  // Twice the song limit, for the two folders; entries of other names count towards it too.
  if (n > kMaxImportEntries * 2) throw std::runtime_error("too many entries");
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    std::string name = raw ? raw : "";
    for (const char* prefix : {"shareFile1/arb/", "shareFile0/arb/"}) {
      if (name.rfind(prefix, 0) != 0 || name.size() < 5 || name.substr(name.size() - 4) != ".ini") continue;
      // Both prefixes are 15 characters and ".ini" is 4, hence 19: "shareFile1/arb/12.ini" has 21
      // characters, which leaves the 2 of "12". A prefix ends in "/", so it cannot overlap the
      // ending and the length cannot go below zero.
      auto num = plain_number(std::string_view(name).substr(15, name.size() - 19), kMaxSongNumber);
      // emplace() keeps the entry already there: when both folders hold song 12, the one earlier
      // in the archive wins.
      if (num && *num >= 1) entries.emplace(*num, static_cast<zip_uint64_t>(i));
    }
  }
  if (entries.empty()) throw std::runtime_error("no song files shareFile1/arb/N.ini in " + path.string());
  // Every song is checked before any is published, so that a bad archive
  // publishes nothing.
  std::vector<std::pair<std::string, std::string>> songs;
  for (const auto& [number, index] : entries) {
    zip_stat_t st;
    // The size must be known and within the cap before the buffer is allocated from it.
    if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxSongFileBytes)
      throw std::runtime_error("song " + std::to_string(number) + " is too large");
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f) throw std::runtime_error("cannot read song " + std::to_string(number));
    zip_int64_t got = zip_fread(f, bytes.data(), bytes.size());
    zip_fclose(f);
    // Catches a read error, reported as a negative count, as well as an entry that ends early.
    if (got != static_cast<zip_int64_t>(bytes.size())) throw std::runtime_error("cannot read song " + std::to_string(number));
    IniDocument doc = IniDocument::parse(bytes);
    bool current = is_song_document(doc);
    // The document's form picks the checker, so one archive may mix current and older songs.
    SongCheck check = current ? check_song_file(bytes) : check_legacy_song_file(bytes);
    if (!check.problem.empty()) throw std::runtime_error("song " + std::to_string(number) + ": " + check.problem);
    // Older-format songs are published as they are; current ones lose the
    // uploader's e-mail like every published song.
    songs.emplace_back(check.summary.title, current ? published_copy(bytes) : std::move(bytes));
  }
  // The map hands the songs over in ascending number order. Only titles and bytes are passed on,
  // so the archive's own numbers survive just as that order.
  publish_imported(*db_, songs);
  return static_cast<int>(songs.size());
}

}  // namespace mk::server
