/*
 * Pairs recorded requests with supplied replies and turns each pair into events. The request calls
 * all go through send(), which searches the waiting replies, while queue_reply() searches the
 * recorded requests, so either side may come first. Both rely on match(), which marks the request
 * answered and leaves its events in ready_ until poll() moves them out.
 */
#include "platform/headless/net.h"

namespace mk::headless {

Handle HeadlessNet::send(std::string method, const std::string& path, std::string body, std::int64_t max_bytes) {
  NetRequest r{std::move(method), path, std::move(body), next_++, false, max_bytes};
  requests_.push_back(r);
  for (auto it = replies_.begin(); it != replies_.end(); ++it) {
    // The stored copy is matched, not `r`, because match() sets `answered` on the request it is
    // given. A reply serves one request, so it is erased at once and the loop ends.
    if (match(requests_.back(), *it)) {
      replies_.erase(it);
      break;
    }
  }
  return r.handle;
}

Handle HeadlessNet::http_get(const std::string& path, std::int64_t max_bytes) {
  return send("GET", path, "", max_bytes);
}

Handle HeadlessNet::http_post(const std::string& path, const std::string& form_body, std::int64_t max_bytes) {
  return send("POST", path, form_body, max_bytes);
}

Handle HeadlessNet::download(const std::string& path, const std::string& dest, std::int64_t max_bytes) {
  return send("DOWNLOAD", path, dest, max_bytes);
}

bool HeadlessNet::match(NetRequest& request, const NetReply& reply) {
  if (request.answered || request.method != reply.method || request.path != reply.path) return false;
  request.answered = true;
  AsyncEvent e;
  e.handle = request.handle;
  // A body of exactly max_bytes still passes.
  const bool too_long = static_cast<std::int64_t>(reply.body.size()) > request.max_bytes;
  e.completed = reply.completed && !too_long;
  e.status = reply.status;
  if (request.method == "DOWNLOAD") {
    e.kind = AsyncKind::download;
    long long total = static_cast<long long>(reply.body.size());
    if (e.completed) {
      // A completed download reports twice: 5 bytes give progress 2 of 5, then the finished event.
      // The file is written here, before poll(), and a failed write makes the last event not
      // completed.
      AsyncEvent progress = e;
      progress.completed = false;
      progress.bytes = total / 2;
      progress.total = total;
      ready_.push_back(progress);
      e.completed = storage_.write_text(request.body, reply.body);
    }
    e.finished = true;
    e.bytes = total;
    e.total = total;
  } else {
    e.kind = AsyncKind::http;
    if (e.completed) e.body = reply.body;
  }
  ready_.push_back(std::move(e));
  return true;
}

void HeadlessNet::queue_reply(NetReply reply) {
  for (auto& r : requests_)
    if (match(r, reply)) return;
  replies_.push_back(std::move(reply));
}

void HeadlessNet::poll(std::vector<AsyncEvent>& out) {
  for (auto& e : ready_) out.push_back(std::move(e));
  ready_.clear();
}

}  // namespace mk::headless
