// The requests the app sends to the library server: the catalogue stamp,
// the packed online collection, like counts, likes and unlikes, notation
// sheets, sung texts and the song upload. Paths are matched with repeated
// slashes taken as one, so "//quvinet//update102.zip" and
// "/quvinet/update102.zip" are the same request.
#pragma once

#include <memory>
#include <string>

#include "server/collection_cache.h"
#include "server/form.h"
#include "server/http_message.h"
#include "server/library.h"
#include "server/rate_limit.h"
#include "server/settings.h"

namespace mk::server {

// The largest form body of a like or like-count request: a few short
// fields.
inline constexpr size_t kMaxFormBodyBytes = 4096;
// The upload: "string=" the base64 of a song file of the largest size, and a
// short name.
inline constexpr size_t kMaxUploadBodyBytes = (kMaxSongFileBytes + 2) / 3 * 4 + 1024;
// The upload name the app sends: a number, the time and ".ini".
inline constexpr size_t kMaxUploadNameBytes = 100;

// The stamp as the app is told it: "" while nothing is published (stamp 0),
// so that an app with nothing installed (its stored stamp is "") sees no
// new songs; then the stamp's digits.
std::string stamp_text(std::int64_t stamp);

// Normalized request path: repeated "/" taken as one.
std::string library_path(const std::string& path);

// The reply to a like-count request: counts of songs 1 .. n joined by ",",
// "__", the songs with a sheet joined by ",".
std::string like_count_reply(const std::vector<std::int64_t>& counts, const std::vector<int>& sheets);

class LibraryApi {
 public:
  LibraryApi(Library& library, const Settings& settings, CollectionCache& collection);
  // The largest body a POST to this path may have.
  static size_t body_cap(const std::string& path);
  // true when the path is one of the library's and the reply was set.
  bool handle(const HttpRequest& req, HttpResponse& res);

 private:
  bool access_ok(const HttpRequest& req, const FormFields& form, HttpResponse& res);
  void like_counts(const HttpRequest& req, HttpResponse& res);
  void like(const HttpRequest& req, HttpResponse& res, int page, int delta);
  void upload(const HttpRequest& req, HttpResponse& res);
  void file(HttpResponse& res, const std::string& name, const char* type);

  Library& library_;
  const Settings& settings_;
  CollectionCache& collection_;
  RateLimit likes_, uploads_;
};

}  // namespace mk::server
