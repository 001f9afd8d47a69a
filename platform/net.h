// Network: HTTP requests to the library server and file downloads.
//
// Every request returns a handle at once; its outcome arrives later as an
// asynchronous event (platform/async.h) carrying that handle, on the frame
// loop. Paths are relative to the library server's address, a deployment
// setting of the backend; a request never blocks the frame loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/async.h"
#include "platform/types.h"

namespace mk {

// Size caps of what the server sends. A reply or a download that grows past
// its cap fails like a broken connection, and nothing of it is kept.
//
// A reply of a few words (a stamp, "1"): 64 KiB is far more than enough.
inline constexpr std::int64_t kMaxShortReplyBytes = 64 << 10;
// A like-count reply: 100,000 songs' counts of up to ten digits are 1.1 MB.
inline constexpr std::int64_t kMaxLikeCountReplyBytes = 2 << 20;
// A sung text: a song's words are a few kilobytes.
inline constexpr std::int64_t kMaxSungTextBytes = 1 << 20;
// A reply whose caller names no cap.
inline constexpr std::int64_t kMaxReplyBytes = 8 << 20;
// The packed online collection: song files of kilobytes each.
inline constexpr std::int64_t kMaxCollectionBytes = 256 << 20;
// A notation sheet picture: ten staff rows as a JPEG are well under 1 MB.
inline constexpr std::int64_t kMaxSheetBytes = 32 << 20;

class Net {
 public:
  virtual ~Net() = default;
  // GET path; the reply is an AsyncKind::http event. The path is sent as
  // given, doubled slashes and all.
  virtual Handle http_get(const std::string& path, std::int64_t max_bytes = kMaxReplyBytes) = 0;
  // POST path with an application/x-www-form-urlencoded body, given whole
  // ("a=1&b=2"); the reply is an AsyncKind::http event. A POST follows no
  // redirect.
  virtual Handle http_post(const std::string& path, const std::string& form_body,
                           std::int64_t max_bytes = kMaxReplyBytes) = 0;
  // Downloads path into the storage file dest; progress and completion come
  // as AsyncKind::download events. The file appears whole or not at all.
  virtual Handle download(const std::string& path, const std::string& dest, std::int64_t max_bytes) = 0;
  // Whether the device has a network connection now.
  virtual bool connected() const = 0;
  // Moves the events that arrived since the last call into `out`.
  virtual void poll(std::vector<AsyncEvent>& out) = 0;
};

// Percent-encodes a value for a form body or a query (RFC 3986 unreserved
// characters stay as they are).
std::string url_encode(const std::string& value);

// The full address of a request path on the library server at `base`: a
// path that is a whole http(s) address stays as it is; otherwise the path
// follows the address as given, leading slashes and all (a "/" is put
// between them only when the path has none).
std::string server_url_of(const std::string& base, const std::string& path);

}  // namespace mk
