/*
 * Answers the app's requests from the library, the collection cache and two rate limits. handle
 * normalizes the path, refuses a wrong hash in the query, then chooses by path and method, and
 * either sets the reply itself or passes the request to a helper that does. The POST helpers parse
 * the body before they look at the hash, because the hash can be one of its fields. Fields are
 * checked before the store is asked, so the store gets pages and song numbers already in range.
 */
#include "server/library_api.h"

#include <algorithm>

#include "platform/storage.h"
#include "server/codecs.h"
#include "server/form.h"
#include "server/secrets.h"

namespace mk::server {

namespace {

// "PREFIX" N "SUFFIX" with N a song number 1 .. kMaxSongNumber.
std::optional<int> numbered(const std::string& path, std::string_view prefix, std::string_view suffix) {
  // The size test comes first: it refuses a path with nothing between prefix and suffix, and keeps
  // the lengths subtracted below from wrapping around.
  if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  // For "/quvinet/notatfixed/12.jpg" the piece between prefix and suffix is "12", which gives song
  // 12.
  auto n = plain_number(std::string_view(path).substr(prefix.size(), path.size() - prefix.size() - suffix.size()),
                        kMaxSongNumber);
  if (!n || *n < 1) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace

std::string stamp_text(std::int64_t stamp) { return stamp == 0 ? "" : std::to_string(stamp); }

std::string library_path(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  // A slash is dropped only when the last character kept is a slash too, so "//quvinet///db/"
  // becomes "/quvinet/db/"; a single slash at the end stays.
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  return out;
}

std::string like_count_reply(const std::vector<std::int64_t>& counts, const std::vector<int>& sheets) {
  // The app splits each list at ","; a list of one value without a comma
  // would be read as "0" and "0", so a single value is followed by ",",
  // which the app's split drops as an empty piece.
  auto join = [](const auto& values) {
    std::string out;
    // Counts 3, 0, 7 with the one sheet 2 give "3,0,7__2,"; two empty lists give just "__".
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
    if (values.size() == 1) out += ",";
    return out;
  };
  return join(counts) + "__" + join(sheets);
}

// Both limits take their rate per minute, so the hourly upload setting is divided by 60.0: 30 an
// hour becomes 0.5 a minute, where a whole-number division would give 0. The library, settings and
// collection are kept as references and must outlive this object.
LibraryApi::LibraryApi(Library& library, const Settings& settings, CollectionCache& collection)
    : library_(library),
      settings_(settings),
      collection_(collection),
      likes_("like", settings.likes_per_minute, settings.like_burst),
      uploads_("upload", settings.uploads_per_hour / 60.0, settings.upload_burst) {}

// The path is normalized as in handle; otherwise an upload sent to a path with doubled slashes
// would get the small form limit.
size_t LibraryApi::body_cap(const std::string& path) {
  return library_path(path) == "/quvinet/songs/bintofile.php" ? kMaxUploadBodyBytes : kMaxFormBodyBytes;
}

// The form's hash goes before the query's, which is read only when the form has none. On false the
// 403 reply is already set, and the caller just returns.
bool LibraryApi::access_ok(const HttpRequest& req, const FormFields& form, HttpResponse& res) {
  auto hash = form_field(form, "hash");
  if (!hash) hash = req.param("hash");
  if (!hash || !same_secret(*hash, settings_.access_value)) {
    res.text(403, "wrong access value");
    return false;
  }
  return true;
}

bool LibraryApi::handle(const HttpRequest& req, HttpResponse& res) {
  const std::string path = library_path(req.path);
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  // An access value in the query is checked too, whatever the request.
  if (auto hash = req.param("hash"); hash && !same_secret(*hash, settings_.access_value)) {
    res.text(403, "wrong access value");
    return true;
  }
  if (path == "/quvinet/lastmm.php" && get) {
    // The stamp of the collection this process serves, never a newer one.
    auto c = collection_.current();
    res.text(200, stamp_text(c ? c->stamp : 0));
    return true;
  }
  if (path == "/quvinet/update102.zip" && get) {
    // The bytes and the ETag come from the one collection held in c, so the tag names the bytes
    // sent even if the cache moves on meanwhile.
    auto c = collection_.current();
    if (!c) {
      res.text(503, "the collection is being built");
      return true;
    }
    res.bytes(c->zip, "application/zip");
    res.set_header("ETag", "\"" + std::to_string(c->stamp) + "\"");
    return true;
  }
  if (path == "/quvinet/db/displayquviN.php" && post) {
    like_counts(req, res);
    return true;
  }
  struct LikePath {
    const char* path;
    int page, delta;
  };
  // Each path stands for a page and a step: the doubled digit is the unlike, so
  // "addscorequvi11.php" takes one from a song of page 1.
  static const LikePath kLikes[] = {{"/quvinet/db/addscorequvi0.php", 0, 1},
                                    {"/quvinet/db/addscorequvi1.php", 1, 1},
                                    {"/quvinet/db/addscorequvi00.php", 0, -1},
                                    {"/quvinet/db/addscorequvi11.php", 1, -1}};
  for (const auto& l : kLikes)
    if (path == l.path && post) {
      like(req, res, l.page, l.delta);
      return true;
    }
  if (path == "/quvinet/songs/bintofile.php" && post) {
    upload(req, res);
    return true;
  }
  if (get) {
    if (auto n = numbered(path, "/quvinet/notatfixed/", ".jpg")) {
      file(res, sheet_file(0, *n), "image/jpeg");
      return true;
    }
    if (auto n = numbered(path, "/quvinet/notatserver/", ".jpg")) {
      file(res, sheet_file(1, *n), "image/jpeg");
      return true;
    }
    if (auto n = numbered(path, "/quvinet/txtrecordaudio0/", ".txt")) {
      // A song without a sung text answers an empty text: the app asks
      // again every frame until it has a reply with a body, which a missing
      // file would never give.
      auto text = library_.store().file(text_file(*n));
      res.text(200, text ? *text : "\n");
      return true;
    }
  }
  // Nothing has been written to res on this way out. A known path asked with the wrong method,
  // such as a GET of a like path, also ends here.
  return false;
}

void LibraryApi::like_counts(const HttpRequest& req, HttpResponse& res) {
  FormFields form = parse_form(req.body);
  if (!access_ok(req, form, res)) return;
  // The upper bound also limits the size of the reply, which has one count for each song up to
  // limit. A limit of 0 is accepted and gives no counts, only the sheets after "__".
  auto limit = plain_number(form_field(form, "limit").value_or(""), kMaxSongNumber);
  auto page = plain_number(form_field(form, "onlinee").value_or(""), 1);
  if (!limit || !page) {
    res.text(400, "limit must be 0 to " + std::to_string(kMaxSongNumber) + ", onlinee 0 or 1");
    return;
  }
  int p = static_cast<int>(*page);
  res.text(200, like_count_reply(library_.store().like_counts(p, static_cast<int>(*limit)), library_.store().sheet_songs(p)));
}

void LibraryApi::like(const HttpRequest& req, HttpResponse& res, int page, int delta) {
  FormFields form = parse_form(req.body);
  if (!access_ok(req, form, res)) return;
  auto song = plain_number(form_field(form, "name").value_or(""), kMaxSongNumber);
  if (!song || *song < 1) {
    res.text(400, "name must be a song number 1 to " + std::to_string(kMaxSongNumber));
    return;
  }
  // The song check, the rate limit and the count are one transaction in the store; here its
  // outcome only becomes a status code.
  LikeResult r = library_.store().add_like(page, static_cast<int>(*song), delta, likes_, req.client);
  if (r.outcome == LikeResult::no_song)
    res.text(404, "no such song");
  else if (r.outcome == LikeResult::limited)
    res.text(429, "too many likes, try again later");
  else
    res.text(200, std::to_string(r.count));
}

void LibraryApi::upload(const HttpRequest& req, HttpResponse& res) {
  FormFields form = parse_form(req.body, "string");
  // The hash is compared here only when the form carries one. The refusals written in this method
  // start with "0 " and success is "1"; the access refusal has no such mark.
  if (form_field(form, "hash") && !access_ok(req, form, res)) return;
  auto text = form_field(form, "string");
  auto name = form_field(form, "name").value_or("");
  if (!text) {
    res.text(400, "0 no song file in the body (string=...)");
    return;
  }
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
  // and so count as control characters.
  bool plain = std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  if (name.size() > kMaxUploadNameBytes || !valid_utf8(name) || !plain) {
    res.text(400, "0 the upload name is too long or not text");
    return;
  }
  auto bytes = decode_base64(*text);
  if (!bytes) {
    res.text(400, "0 the song file is not base64 text");
    return;
  }
  // Only an upload that would be stored counts against the sender's limit:
  // refused ones do not use up a good uploader's burst.
  SongCheck check;
  if (auto problem = library_.check_upload(*bytes, check); !problem.empty()) {
    res.text(400, "0 " + problem);
    return;
  }
  // This is a transaction of its own, finished before the upload is stored, so the request stays
  // counted even if storing then fails.
  if (!library_.store().take(uploads_, req.client)) {
    res.text(429, "0 too many uploads, try again later");
    return;
  }
  library_.store_upload(*bytes, check, name, req.client);
  res.text(200, "1");
}

void LibraryApi::file(HttpResponse& res, const std::string& name, const char* type) {
  auto bytes = library_.store().file(name);
  if (!bytes) {
    res.text(404, "not found");
    return;
  }
  // The bytes are moved into the shared string, so a sheet of several megabytes is not copied
  // here.
  res.bytes(std::make_shared<const std::string>(std::move(*bytes)), type);
}

}  // namespace mk::server
