// The requests the app sends to the library server, on cpp-httplib: the
// catalogue stamp, the packed online collection, like counts, likes and
// unlikes, notation sheets, sung texts and the song upload. Paths are
// matched with repeated slashes taken as one, so "//quvinet//update102.zip"
// and "/quvinet/update102.zip" are the same request.
#pragma once

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>

#include "server/form.h"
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

// The packed collection is the server's own file; past this it is not read
// into memory (the most songs of the largest size, compressed, stay far
// below it).
inline constexpr size_t kMaxCollectionBytes = size_t{4} << 30;

// The collection file as served: read once per change of the file on disk,
// then shared by every download in flight.
class CollectionCache {
 public:
  explicit CollectionCache(std::filesystem::path path) : path_(std::move(path)) {}
  std::shared_ptr<const std::string> get();

 private:
  std::filesystem::path path_;
  std::mutex mutex_;
  std::shared_ptr<const std::string> bytes_;
  long long ino_ = -1, mtime_ns_ = -1, size_ = -1;
};

// Normalized request path: repeated "/" taken as one.
std::string library_path(const std::string& path);

// The reply to a like-count request: counts of songs 1 .. n joined by ",",
// "__", the songs with a sheet joined by ",".
std::string like_count_reply(const std::vector<std::int64_t>& counts, const std::vector<int>& sheets);

class LibraryApi {
 public:
  LibraryApi(Library& library, const Settings& settings);
  // The largest body a POST to this path may have.
  static size_t body_cap(const httplib::Request& req);
  // Whether the request may be read at all (its size): false sets the reply.
  bool admit(const httplib::Request& req, httplib::Response& res);
  // true when the path is one of the library's and the reply was set;
  // `body` is the request's body, read within body_cap.
  bool handle(const httplib::Request& req, const std::string& body, httplib::Response& res);

 private:
  bool access_ok(const httplib::Request& req, const FormFields& form, httplib::Response& res);
  void like_counts(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void like(const httplib::Request& req, const std::string& body, httplib::Response& res, int page, int delta);
  void upload(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void file(httplib::Response& res, const std::filesystem::path& path, size_t max, const char* type);

  Library& library_;
  const Settings& settings_;
  RateLimit likes_, uploads_;
  CollectionCache collection_;
};

}  // namespace mk::server
