// Browser network on fetch (js/net.js), behind the same asynchronous handles
// as the desktop: a request starts at once, its reply (and a download's
// progress) is queued when the browser hands it over and comes out of
// poll() on the frame loop. Paths are joined onto the library server's
// address. A download is written to its storage destination whole (through
// a temporary file and a rename) once every byte arrived.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/net.h"
#include "platform/storage.h"

namespace mk::web {

class WebNet : public Net {
 public:
  WebNet(Storage& storage, std::string base_url);

  Handle http_get(const std::string& path, std::int64_t max_bytes = kMaxReplyBytes) override;
  Handle http_post(const std::string& path, const std::string& form_body,
                   std::int64_t max_bytes = kMaxReplyBytes) override;
  Handle download(const std::string& path, const std::string& dest, std::int64_t max_bytes) override;
  // The browser's own view (navigator.onLine).
  bool connected() const override;
  void poll(std::vector<AsyncEvent>& out) override;

  std::string url_of(const std::string& path) const;

  // From the browser side.
  void reply(Handle h, bool completed, int status, std::string body);
  void progress(Handle h, long long bytes, long long total);
  void downloaded(Handle h, bool ok, std::string_view bytes);

 private:
  Handle start(const std::string& path, const char* method, const std::string& body, std::int64_t max_bytes);
  // Whether a reply of `bytes` is within its request's cap; forgets the cap.
  bool within_cap(Handle h, size_t bytes);

  Storage& storage_;
  std::string base_url_;
  Handle next_ = 1;
  std::map<Handle, std::string> downloads_;  // handle -> storage destination
  std::map<Handle, std::int64_t> caps_;      // handle -> its size cap in bytes
  std::vector<AsyncEvent> ready_;
};

}  // namespace mk::web
