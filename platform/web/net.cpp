/*
 * Starts requests in the page and turns its callbacks into events. Each request gets a new handle,
 * under which its size cap and, for a download, its destination are kept until the final callback.
 * The callbacks only queue events in ready_; poll() moves them to the caller.
 */
#include "platform/web/net.h"

#include <emscripten.h>

// The request's own size cap goes to the browser side (js/net.js applies it
// while the bytes arrive). The times are the desktop's: a whole request, and
// a download that stalls.
EM_JS(void, mk_js_net_start,
      (int handle, const char* url, const char* method, const char* body, int download, double max_bytes), {
        MKWeb.net.start(handle, UTF8ToString(url), UTF8ToString(method), UTF8ToString(body),
                        download !== 0, {
                          maxReplyBytes: max_bytes,
                          maxDownloadBytes: max_bytes,
                          requestTimeoutMs: 30000,
                          stallTimeoutMs: 30000
                        });
      });
EM_JS(int, mk_js_net_online, (), { return navigator.onLine ? 1 : 0; });

namespace mk::web {

WebNet::WebNet(Storage& storage, std::string base_url)
    : storage_(storage), base_url_(std::move(base_url)) {}

std::string WebNet::url_of(const std::string& path) const {
  return server_url_of(base_url_, path);
}

Handle WebNet::start(const std::string& path, const char* method, const std::string& body,
                     std::int64_t max_bytes) {
  const Handle h = next_++;
  // Stored before the request starts, so that the cap is known whenever the reply comes.
  caps_[h] = max_bytes;
  mk_js_net_start(h, url_of(path).c_str(), method, body.c_str(), 0, static_cast<double>(max_bytes));
  return h;
}

Handle WebNet::http_get(const std::string& path, std::int64_t max_bytes) {
  return start(path, "GET", "", max_bytes);
}

Handle WebNet::http_post(const std::string& path, const std::string& form_body, std::int64_t max_bytes) {
  return start(path, "POST", form_body, max_bytes);
}

Handle WebNet::download(const std::string& path, const std::string& dest, std::int64_t max_bytes) {
  const Handle h = next_++;
  // The caller still gets a valid handle and learns of the failure through poll(), as with other
  // failures; no request is sent.
  if (!storage_.resolve(dest)) {
    // A destination outside the storage folder fails at once.
    AsyncEvent e;
    e.kind = AsyncKind::download;
    e.handle = h;
    e.finished = true;
    ready_.push_back(std::move(e));
    return h;
  }
  downloads_[h] = dest;
  caps_[h] = max_bytes;
  mk_js_net_start(h, url_of(path).c_str(), "GET", "", 1, static_cast<double>(max_bytes));
  return h;
}

bool WebNet::connected() const { return mk_js_net_online() != 0; }

// Appends to `out` without clearing it, so events already there are kept.
void WebNet::poll(std::vector<AsyncEvent>& out) {
  for (auto& e : ready_) out.push_back(std::move(e));
  ready_.clear();
}

bool WebNet::within_cap(Handle h, size_t bytes) {
  auto it = caps_.find(h);
  // The cap is inclusive: with a cap of 100, 100 bytes pass and 101 fail. A handle without a
  // recorded cap passes.
  const bool ok = it == caps_.end() || static_cast<std::int64_t>(bytes) <= it->second;
  if (it != caps_.end()) caps_.erase(it);
  return ok;
}

void WebNet::reply(Handle h, bool completed, int status, std::string body) {
  // A reply past its cap fails as a broken one does.
  if (!within_cap(h, body.size())) {
    // The status is still passed on as received, so callers must look at `completed` as well.
    completed = false;
    body.clear();
  }
  AsyncEvent e;
  e.kind = AsyncKind::http;
  e.handle = h;
  e.completed = completed;
  e.status = status;
  e.body = std::move(body);
  ready_.push_back(std::move(e));
}

void WebNet::progress(Handle h, long long bytes, long long total) {
  // The destination entry marks a running download. Once downloaded() has removed it, late
  // progress is dropped, so none follows the finished event.
  if (!downloads_.count(h)) return;
  AsyncEvent e;
  e.kind = AsyncKind::download;
  e.handle = h;
  e.bytes = bytes;
  e.total = total;
  ready_.push_back(std::move(e));
}

void WebNet::downloaded(Handle h, bool ok, std::string_view bytes) {
  auto it = downloads_.find(h);
  if (it == downloads_.end()) return;
  if (!within_cap(h, bytes.size())) ok = false;
  AsyncEvent e;
  e.kind = AsyncKind::download;
  e.handle = h;
  e.finished = true;
  // Nothing is written for a failed download, and a failed write also reports the download as not
  // completed. The destination is read here, so the entry is erased only afterwards.
  e.completed = ok && storage_.write_text(it->second, bytes);
  e.bytes = e.total = static_cast<long long>(bytes.size());
  downloads_.erase(it);
  ready_.push_back(std::move(e));
}

}  // namespace mk::web
