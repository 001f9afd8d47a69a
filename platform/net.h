// Network: HTTP requests to the library server and file downloads.
//
// Every request returns a handle at once; its outcome arrives later as an
// asynchronous event (platform/async.h) carrying that handle, on the frame
// loop. Paths are relative to the library server's address, a deployment
// setting of the backend; a request never blocks the frame loop.
#pragma once

#include <string>
#include <vector>

#include "platform/async.h"
#include "platform/types.h"

namespace mk {

class Net {
 public:
  virtual ~Net() = default;
  // GET path; the reply is an AsyncKind::http event.
  virtual Handle http_get(const std::string& path) = 0;
  // POST path with an application/x-www-form-urlencoded body, given whole
  // ("a=1&b=2"); the reply is an AsyncKind::http event.
  virtual Handle http_post(const std::string& path, const std::string& form_body) = 0;
  // Downloads path into the storage file dest; progress and completion come
  // as AsyncKind::download events.
  virtual Handle download(const std::string& path, const std::string& dest) = 0;
  // Whether the device has a network connection now.
  virtual bool connected() const = 0;
  // Moves the events that arrived since the last call into `out`.
  virtual void poll(std::vector<AsyncEvent>& out) = 0;
};

// Percent-encodes a value for a form body or a query (RFC 3986 unreserved
// characters stay as they are).
std::string url_encode(const std::string& value);

// The full address of a request path on the library server at `base`: a
// path that is a whole http(s) address stays as it is; otherwise the two
// are joined with one "/".
std::string server_url_of(const std::string& base, const std::string& path);

}  // namespace mk
