/*
 * Turns the app's requests into library calls and replies. admit judges a POST by its declared
 * size before the body is read; handle then matches the normalized path and passes form requests
 * to a function that parses the body, checks the fields and replies. It returns false, with no
 * reply set, when no path and method match, so the caller can answer. The cached collection and
 * the two limits by client address are shared by requests running on several threads.
 */
#include "server/library_api.h"

#include <sys/stat.h>

#include <algorithm>
#include <iostream>

#include "server/form.h"

namespace mk::server {

namespace fs = std::filesystem;

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";

void reply(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, kText);
}

// "PREFIX" N "SUFFIX" with N a song number 1 .. kMaxSongNumber.
std::optional<int> numbered(const std::string& path, std::string_view prefix, std::string_view suffix) {
  // The length test comes first: it leaves at least one character for the number and keeps the
  // subtraction below from wrapping. "/quvinet/notatfixed/12.jpg" is 26 characters, less 20 and 4,
  // which leaves "12".
  if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  auto n = plain_number(std::string_view(path).substr(prefix.size(), path.size() - prefix.size() - suffix.size()),
                        kMaxSongNumber);
  if (!n || *n < 1) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace

// The cached bytes are reused while inode, modification time and size on disk are unchanged. The
// lock is held during the read, so requests arriving together after a change wait for one read
// instead of each loading the file.
std::shared_ptr<const std::string> CollectionCache::get() {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return nullptr;
  long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  std::lock_guard lock(mutex_);
  if (bytes_ && ino_ == static_cast<long long>(st.st_ino) && mtime_ns_ == mtime && size_ == st.st_size) return bytes_;
  // A new build is renamed over the old one: opening the path gives one
  // whole file, old or new.
  auto bytes = read_file(path_, kMaxCollectionBytes);
  if (!bytes) return bytes_;
  // Downloads in flight keep the old string through their own pointers. The key stored below is
  // from the stat before the read: if the file was replaced in between, the next call sees a
  // difference and reads again.
  bytes_ = std::make_shared<const std::string>(std::move(*bytes));
  ino_ = static_cast<long long>(st.st_ino);
  mtime_ns_ = mtime;
  size_ = st.st_size;
  return bytes_;
}

std::string library_path(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  return out;
}

// Counts 3, 0, 5 and the single sheet 2 give "3,0,5__2,"; two empty lists give "__".
std::string like_count_reply(const std::vector<std::int64_t>& counts, const std::vector<int>& sheets) {
  // The app splits each list at ","; a list of one value without a comma
  // would be read as "0" and "0", so a single value is followed by ",",
  // which the app's split drops as an empty piece.
  auto join = [](const auto& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
    if (values.size() == 1) out += ",";
    return out;
  };
  return join(counts) + "__" + join(sheets);
}

// Both limits are given per minute, so the hourly rate is divided by 60.0; with an integer 60, a
// rate of 30 an hour could become 0 instead of 0.5.
LibraryApi::LibraryApi(Library& library, const Settings& settings)
    : library_(library),
      settings_(settings),
      likes_(settings.likes_per_minute, settings.like_burst),
      uploads_(settings.uploads_per_hour / 60.0, settings.upload_burst),
      collection_(library.folder().collection()) {}

size_t LibraryApi::body_cap(const httplib::Request& req) {
  return library_path(req.path) == "/quvinet/songs/bintofile.php" ? kMaxUploadBodyBytes : kMaxFormBodyBytes;
}

// A POST without Content-Length passes, as its size is not known yet; the server counts the body
// against the same body_cap while reading it. A length that is not a plain number is refused like
// one that is too large.
bool LibraryApi::admit(const httplib::Request& req, httplib::Response& res) {
  if (req.method != "POST") return true;
  size_t cap = body_cap(req);
  if (req.has_header("Content-Length")) {
    auto n = plain_number(req.get_header_value("Content-Length"), 1LL << 40);
    if (!n || static_cast<size_t>(*n) > cap) {
      reply(res, 413, "body too large: at most " + std::to_string(cap) + " bytes");
      return false;
    }
  }
  return true;
}

bool LibraryApi::access_ok(const httplib::Request& req, const FormFields& form, httplib::Response& res) {
  // The form's value wins over the query's, and a missing one is refused like a wrong one. On
  // false the reply is already set.
  auto hash = form_field(form, "hash");
  if (!hash && req.has_param("hash")) hash = req.get_param_value("hash");
  if (!hash || !same_secret(*hash, settings_.access_value)) {
    reply(res, 403, "wrong access value");
    return false;
  }
  return true;
}

bool LibraryApi::handle(const httplib::Request& req, const std::string& body, httplib::Response& res) {
  const std::string path = library_path(req.path);
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  // An access value in the query is checked too, whatever the request.
  if (req.has_param("hash") && !same_secret(req.get_param_value("hash"), settings_.access_value)) {
    reply(res, 403, "wrong access value");
    return true;
  }
  if (path == "/quvinet/lastmm.php" && get) {
    reply(res, 200, library_.store().stamp());
    return true;
  }
  if (path == "/quvinet/update102.zip" && get) {
    auto bytes = collection_.get();
    if (!bytes) {
      reply(res, 503, "the collection is being built");
      return true;
    }
    res.status = 200;
    // Each lambda holds the shared pointer, so the bytes stay alive until the transfer ends even
    // if the cache has moved to a newer file. A file of 150,000 bytes goes out as 65,536, 65,536
    // and 18,928.
    res.set_content_provider(
        bytes->size(), "application/zip",
        [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
          // Pieces of 64 KiB keep many slow downloads from each holding a
          // copy of the file in the socket's buffers.
          size_t n = std::min<size_t>(length, 64 * 1024);
          return sink.write(bytes->data() + offset, n);
        },
        [bytes](bool) {});
    return true;
  }
  if (path == "/quvinet/db/displayquviN.php" && post) {
    like_counts(req, body, res);
    return true;
  }
  struct LikePath {
    const char* path;
    int page, delta;
  };
  static const LikePath kLikes[] = {{"/quvinet/db/addscorequvi0.php", 0, 1},
                                    {"/quvinet/db/addscorequvi1.php", 1, 1},
                                    {"/quvinet/db/addscorequvi00.php", 0, -1},
                                    {"/quvinet/db/addscorequvi11.php", 1, -1}};
  for (const auto& l : kLikes)
    if (path == l.path && post) {
      like(req, body, res, l.page, l.delta);
      return true;
    }
  if (path == "/quvinet/songs/bintofile.php" && post) {
    upload(req, body, res);
    return true;
  }
  if (get) {
    if (auto n = numbered(path, "/quvinet/notatfixed/", ".jpg")) {
      file(res, library_.folder().sheet(0, *n), kMaxSheetBytes, "image/jpeg");
      return true;
    }
    if (auto n = numbered(path, "/quvinet/notatserver/", ".jpg")) {
      file(res, library_.folder().sheet(1, *n), kMaxSheetBytes, "image/jpeg");
      return true;
    }
    if (auto n = numbered(path, "/quvinet/txtrecordaudio0/", ".txt")) {
      // A song without a sung text answers an empty text: the app asks
      // again every frame until it has a reply with a body, which a missing
      // file would never give.
      auto text = read_file(library_.folder().text(*n), kMaxTextBytes);
      reply(res, 200, text ? *text : "\n");
      return true;
    }
  }
  return false;
}

void LibraryApi::like_counts(const httplib::Request& req, const std::string& body, httplib::Response& res) {
  FormFields form = parse_form(body);
  if (!access_ok(req, form, res)) return;
  // A missing field becomes an empty text and goes through the same check as a malformed one. A
  // limit of 0 is accepted here, unlike a song number of 0 in like.
  auto limit = plain_number(form_field(form, "limit").value_or(""), kMaxSongNumber);
  auto page = plain_number(form_field(form, "onlinee").value_or(""), 1);
  if (!limit || !page) {
    reply(res, 400, "limit must be 0 to " + std::to_string(kMaxSongNumber) + ", onlinee 0 or 1");
    return;
  }
  int p = static_cast<int>(*page);
  reply(res, 200, like_count_reply(library_.store().like_counts(p, static_cast<int>(*limit)),
                                   library_.store().sheet_songs(p)));
}

void LibraryApi::like(const httplib::Request& req, const std::string& body, httplib::Response& res, int page,
                      int delta) {
  FormFields form = parse_form(body);
  if (!access_ok(req, form, res)) return;
  auto song = plain_number(form_field(form, "name").value_or(""), kMaxSongNumber);
  if (!song || *song < 1) {
    reply(res, 400, "name must be a song number 1 to " + std::to_string(kMaxSongNumber));
    return;
  }
  // Page 1 holds only the published songs.
  if (page == 1 && *song > library_.store().song_count()) {
    reply(res, 404, "no such song");
    return;
  }
  // The limit comes after the checks, so a request refused above does not use up the client's
  // likes.
  if (!likes_.take(req.remote_addr)) {
    reply(res, 429, "too many likes, try again later");
    return;
  }
  reply(res, 200, std::to_string(library_.store().add_like(page, static_cast<int>(*song), delta)));
}

// Past the access check, the reply's first character carries the outcome: "1" when the song was
// stored for review, "0" followed by the reason when it was refused.
void LibraryApi::upload(const httplib::Request& req, const std::string& body, httplib::Response& res) {
  FormFields form = parse_form(body, "string");
  if (form_field(form, "hash") && !access_ok(req, form, res)) return;
  auto text = form_field(form, "string");
  auto name = form_field(form, "name").value_or("");
  if (!text) {
    reply(res, 400, "0 no song file in the body (string=...)");
    return;
  }
  // The cast keeps bytes of 0x80 and up, which make up non-ASCII letters, from being negative and
  // counting as control characters. An empty name passes.
  bool plain = std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  if (name.size() > kMaxUploadNameBytes || !valid_utf8(name) || !plain) {
    reply(res, 400, "0 the upload name is too long or not text");
    return;
  }
  auto bytes = decode_base64(*text);
  if (!bytes) {
    reply(res, 400, "0 the song file is not base64 text");
    return;
  }
  // Text that fails to decode is refused before the limit is asked; a song file refused by the
  // library below has already passed it.
  if (!uploads_.take(req.remote_addr)) {
    reply(res, 429, "0 too many uploads, try again later");
    return;
  }
  std::string problem = library_.receive_upload(*bytes, name, req.remote_addr);
  if (!problem.empty()) {
    reply(res, 400, "0 " + problem);
    return;
  }
  reply(res, 200, "1");
}

void LibraryApi::file(httplib::Response& res, const fs::path& path, size_t max, const char* type) {
  auto bytes = read_file(path, max);
  if (!bytes) {
    reply(res, 404, "not found");
    return;
  }
  res.status = 200;
  res.set_content(std::move(*bytes), type);
}

}  // namespace mk::server
