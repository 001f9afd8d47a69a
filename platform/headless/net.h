// Headless network: requests are recorded; replies are supplied by the
// caller. A reply queued for a method and path answers the oldest request to
// that path still waiting, or, when none waits, the next one sent. Replies
// reach the app in the frame after they are matched. A reply longer than
// its request's cap fails, as on the desktop.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/net.h"
#include "platform/storage.h"

namespace mk::headless {

struct NetRequest {
  std::string method;  // GET, POST or DOWNLOAD
  std::string path;
  std::string body;    // the form body of a POST; the destination of a download
  Handle handle = kNoHandle;
  bool answered = false;
  std::int64_t max_bytes = kMaxReplyBytes;  // a longer reply fails
};

struct NetReply {
  std::string method;
  std::string path;
  bool completed = true;  // false: the request fails without a reply
  int status = 200;
  std::string body;       // for a download, the file's bytes
};

class HeadlessNet : public Net {
 public:
  explicit HeadlessNet(Storage& storage) : storage_(storage) {}

  Handle http_get(const std::string& path, std::int64_t max_bytes = kMaxReplyBytes) override;
  Handle http_post(const std::string& path, const std::string& form_body,
                   std::int64_t max_bytes = kMaxReplyBytes) override;
  Handle download(const std::string& path, const std::string& dest, std::int64_t max_bytes) override;
  bool connected() const override { return connected_; }
  void poll(std::vector<AsyncEvent>& out) override;

  void set_connected(bool on) { connected_ = on; }
  void queue_reply(NetReply reply);
  const std::vector<NetRequest>& requests() const { return requests_; }

 private:
  Handle send(std::string method, const std::string& path, std::string body, std::int64_t max_bytes);
  bool match(NetRequest& request, const NetReply& reply);

  Storage& storage_;
  std::vector<NetRequest> requests_;
  std::deque<NetReply> replies_;
  std::vector<AsyncEvent> ready_;
  Handle next_ = 1;
  bool connected_ = true;
};

}  // namespace mk::headless
