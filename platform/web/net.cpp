#include "platform/web/net.h"

#include <emscripten.h>

// Limits of what the browser side accepts (js/net.js applies them while the
// bytes arrive): a reply of the library server is a list or a song file, far
// below its cap; a download is the packed collection or a sheet picture.
// The times are the desktop's: a whole request, and a download that stalls.
EM_JS(void, mk_js_net_start,
      (int handle, const char* url, const char* method, const char* body, int download), {
        MKWeb.net.start(handle, UTF8ToString(url), UTF8ToString(method), UTF8ToString(body),
                        download !== 0, {
                          maxReplyBytes: 8 * 1024 * 1024,
                          maxDownloadBytes: 256 * 1024 * 1024,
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
                     bool download) {
  const Handle h = next_++;
  mk_js_net_start(h, url_of(path).c_str(), method, body.c_str(), download ? 1 : 0);
  return h;
}

Handle WebNet::http_get(const std::string& path) { return start(path, "GET", "", false); }

Handle WebNet::http_post(const std::string& path, const std::string& form_body) {
  return start(path, "POST", form_body, false);
}

Handle WebNet::download(const std::string& path, const std::string& dest) {
  const Handle h = next_++;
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
  mk_js_net_start(h, url_of(path).c_str(), "GET", "", 1);
  return h;
}

bool WebNet::connected() const { return mk_js_net_online() != 0; }

void WebNet::poll(std::vector<AsyncEvent>& out) {
  for (auto& e : ready_) out.push_back(std::move(e));
  ready_.clear();
}

void WebNet::reply(Handle h, bool completed, int status, std::string body) {
  AsyncEvent e;
  e.kind = AsyncKind::http;
  e.handle = h;
  e.completed = completed;
  e.status = status;
  e.body = std::move(body);
  ready_.push_back(std::move(e));
}

void WebNet::progress(Handle h, long long bytes, long long total) {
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
  AsyncEvent e;
  e.kind = AsyncKind::download;
  e.handle = h;
  e.finished = true;
  e.completed = ok && storage_.write_text(it->second, bytes);
  e.bytes = e.total = static_cast<long long>(bytes.size());
  downloads_.erase(it);
  ready_.push_back(std::move(e));
}

}  // namespace mk::web
