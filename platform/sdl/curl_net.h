// Desktop network on libcurl's multi interface. Requests start at once and
// move on only when poll() runs (once a frame, from the runtime), which
// never blocks: name lookups, connections and transfers all proceed in the
// background of those calls. Paths are put after the library server's
// address exactly as given. A download goes into a temporary file of an
// unpredictable name beside its storage destination, created without
// following links, synced and renamed over the destination once complete,
// so the file appears whole or not at all. Every reply and download has a
// size cap and a time limit. A POST follows no redirect; a GET or download
// follows a few, never from https to http.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net.h"
#include "platform/storage.h"

namespace mk::sdl {

struct NetSettings {
  long connect_timeout_s = 15;
  long request_timeout_s = 30;   // whole GET or POST
  long stall_timeout_s = 30;     // a download that moves no byte for this long
  // A whole download: the largest collection over a slow line (256 MiB at
  // 300 KB/s); a server that drips bytes for ever is cut off here.
  long download_timeout_s = 900;
};

class CurlNet : public Net {
 public:
  CurlNet(Storage& storage, std::string base_url, NetSettings settings = {});
  ~CurlNet() override;
  CurlNet(const CurlNet&) = delete;
  CurlNet& operator=(const CurlNet&) = delete;

  Handle http_get(const std::string& path, std::int64_t max_bytes = kMaxReplyBytes) override;
  Handle http_post(const std::string& path, const std::string& form_body,
                   std::int64_t max_bytes = kMaxReplyBytes) override;
  Handle download(const std::string& path, const std::string& dest, std::int64_t max_bytes) override;
  // A network interface is up (besides loopback), or the server is this
  // machine.
  bool connected() const override;
  void poll(std::vector<AsyncEvent>& out) override;

  // The full address of a path.
  std::string url_of(const std::string& path) const;
  int in_flight() const { return static_cast<int>(transfers_.size()); }
  // A request in flight, or a reply not yet polled.
  bool pending() const { return !transfers_.empty() || !ready_.empty(); }

  struct Transfer;  // one request in flight (opaque)

 private:
  Handle start(std::unique_ptr<Transfer> t);
  void fail_now(Handle h, bool download);
  // A new GET or POST transfer of `path`; nullptr (and a failure event) when
  // it cannot be made.
  std::unique_ptr<Transfer> request(const std::string& path, Handle h, std::int64_t max_bytes);
  void finish(Transfer& t, int curl_code, std::vector<AsyncEvent>& out);

  Storage& storage_;
  std::string base_url_;
  NetSettings settings_;
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::vector<AsyncEvent> ready_;
  Handle next_ = 1;
};

}  // namespace mk::sdl
