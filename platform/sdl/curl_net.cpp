/*
 * Runs requests and downloads on one libcurl multi handle and reports their outcome as events. A
 * request gets its number at once, is set up with its limits and joins the list of transfers; poll
 * then drives the whole list, reports download progress and turns each ended transfer into a last
 * event. A request that cannot start queues its failure for the next poll, so callers learn of
 * success and failure in the same way.
 */
#include "platform/sdl/curl_net.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

size_t write_body(char* data, size_t size, size_t n, void* user);
size_t write_file(char* data, size_t size, size_t n, void* user);
int progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);

}  // namespace

// libcurl's callbacks hold a plain pointer to this object, so it must stay at one heap address
// until its easy handle is cleaned up; moving the unique_ptr is fine. The easy handle and the file
// are raw, so a path that drops a transfer has to release them itself.
struct CurlNet::Transfer {
  Handle handle = kNoHandle;
  bool download = false;
  CURL* easy = nullptr;
  std::string body;
  fs::path dest, temp;
  std::FILE* file = nullptr;
  bool write_failed = false;
  std::int64_t max_bytes = kMaxReplyBytes;
  bool too_long = false;
  std::int64_t written = 0;
  bool post = false;
  bool https = false;
  long long bytes = 0, total = 0, reported = -1;
  char error[CURL_ERROR_SIZE] = {};
};

namespace {

size_t write_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<CurlNet::Transfer*>(user);
  size_t len = size * n;
  // The cap is tested before appending: with a cap of 10 and 8 bytes held, a chunk of 2 is taken
  // and a chunk of 3 ends the transfer.
  if (static_cast<std::int64_t>(t->body.size() + len) > t->max_bytes) {
    t->too_long = true;
    return 0;  // stops the transfer
  }
  t->body.append(data, len);
  return len;
}

size_t write_file(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<CurlNet::Transfer*>(user);
  size_t len = size * n;
  t->written += static_cast<std::int64_t>(len);
  if (t->written > t->max_bytes) {
    t->too_long = true;
    return 0;
  }
  // Returning a count other than the one offered makes libcurl end the transfer with a write
  // error, so a full disk stops the download early.
  if (!t->file || std::fwrite(data, 1, len, t->file) != len) {
    t->write_failed = true;
    return 0;
  }
  return len;
}

int progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<CurlNet::Transfer*>(user);
  t->bytes = static_cast<long long>(now);
  // The total is 0 as long as the size is unknown. Returning 0 from here lets the transfer go on.
  t->total = static_cast<long long>(total);
  return 0;
}

std::once_flag curl_once;

bool loopback_host(const std::string& url) {
  size_t s = url.find("://");
  std::string host = url.substr(s == std::string::npos ? 0 : s + 3);
  if (size_t e = host.find('/'); e != std::string::npos) host.resize(e);
  // The user part goes before the port is cut, because it can hold a colon itself:
  // "me:x@localhost:8080" becomes "localhost:8080" and then "localhost".
  if (size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  if (!host.empty() && host.front() == '[') {
    // An IPv6 address has colons of its own, so it is taken from between its brackets:
    // "[::1]:8080" gives "::1".
    host = host.substr(1, host.find(']') - 1);
  } else if (size_t colon = host.find(':'); colon != std::string::npos) {
    host.resize(colon);
  }
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

CurlNet::CurlNet(Storage& storage, std::string base_url, NetSettings settings)
    : storage_(storage), base_url_(std::move(base_url)), settings_(settings) {
  // libcurl's global setup belongs to the process, so several objects of this class share one
  // call.
  std::call_once(curl_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

CurlNet::~CurlNet() {
  // Each easy handle leaves the multi handle before its cleanup, and the multi handle goes last. A
  // file still open here belongs to an incomplete download, so its temporary file is removed.
  for (auto& t : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    curl_easy_cleanup(t->easy);
    if (t->file) {
      std::fclose(t->file);
      std::error_code ec;
      fs::remove(t->temp, ec);
    }
  }
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::string CurlNet::url_of(const std::string& path) const {
  return server_url_of(base_url_, path);
}

// Queues the failure because the caller has not yet received the handle it belongs to.
void CurlNet::fail_now(Handle h, bool download) {
  AsyncEvent e;
  e.kind = download ? AsyncKind::download : AsyncKind::http;
  e.handle = h;
  e.completed = false;
  e.finished = download;
  ready_.push_back(std::move(e));
}

// Expects the URL and the kind of request to be set already. When the multi handle refuses the
// transfer, its resources are released here and the caller still gets a valid number, with a
// failure event to follow.
Handle CurlNet::start(std::unique_ptr<Transfer> t) {
  CURL* c = t->easy;
  curl_easy_setopt(c, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A POST carries the access value: it is never sent on to another place.
  // Other requests follow a few redirects, but never from https to http.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, t->post ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, t->https ? "https" : "http,https");
  // This refuses a reply whose announced length is over the cap. The write callbacks count what
  // arrives, which covers a reply that announces no length.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->max_bytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "maqamkeys");
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings_.connect_timeout_s);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t->error);
  if (t->download) {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_file);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings_.stall_timeout_s);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, settings_.download_timeout_s);
    // Progress is switched off by default in libcurl; without this line the callback would not run
    // and no byte counts would be reported.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, t.get());
  } else {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, settings_.request_timeout_s);
  }
  curl_easy_setopt(c, CURLOPT_WRITEDATA, t.get());
  Handle h = t->handle;
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), c) != CURLM_OK) {
    if (t->file) {
      std::fclose(t->file);
      std::error_code ec;
      fs::remove(t->temp, ec);
    }
    curl_easy_cleanup(c);
    fail_now(h, t->download);
    return h;
  }
  transfers_.push_back(std::move(t));
  return h;
}

std::unique_ptr<CurlNet::Transfer> CurlNet::request(const std::string& path, Handle h, std::int64_t max_bytes) {
  auto t = std::make_unique<Transfer>();
  t->handle = h;
  t->max_bytes = max_bytes;
  t->easy = multi_ ? curl_easy_init() : nullptr;
  if (!t->easy) {
    fail_now(h, false);
    return nullptr;
  }
  std::string url = url_of(path);
  t->https = url.rfind("https://", 0) == 0;
  curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
  return t;
}

Handle CurlNet::http_get(const std::string& path, std::int64_t max_bytes) {
  Handle h = next_++;
  auto t = request(path, h, max_bytes);
  if (!t) return h;
  curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
  return start(std::move(t));
}

Handle CurlNet::http_post(const std::string& path, const std::string& form_body, std::int64_t max_bytes) {
  Handle h = next_++;
  auto t = request(path, h, max_bytes);
  if (!t) return h;
  t->post = true;
  // The size has to be set before COPYPOSTFIELDS, which copies the body at once and would
  // otherwise measure it up to the first zero byte.
  curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form_body.size()));
  curl_easy_setopt(t->easy, CURLOPT_COPYPOSTFIELDS, form_body.c_str());
  return start(std::move(t));
}

Handle CurlNet::download(const std::string& path, const std::string& dest, std::int64_t max_bytes) {
  Handle h = next_++;
  auto real = storage_.resolve(dest);
  // A destination ending in a slash has no file name and is refused like an empty or unresolvable
  // one.
  if (!real || dest.empty() || real->filename().empty()) {
    fail_now(h, true);
    return h;
  }
  auto t = std::make_unique<Transfer>();
  t->handle = h;
  t->download = true;
  t->max_bytes = max_bytes;
  t->dest = *real;
  // The partial file: beside the destination inside storage, a name nobody
  // can guess, and a new file (O_EXCL) that follows no link planted there.
  t->temp = temp_path_for(*real);
  std::error_code ec;
  if (t->dest.has_parent_path()) fs::create_directories(t->dest.parent_path(), ec);
  if (storage_.resolve(dest)) {  // the folders made are inside storage too
    int fd = ::open(t->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      t->file = ::fdopen(fd, "wb");
      if (!t->file) ::close(fd);
    }
  }
  // A file that did not open and a missing multi handle both end as a null easy handle, so one
  // failure path serves them all.
  t->easy = (t->file && multi_) ? curl_easy_init() : nullptr;
  if (!t->easy) {
    if (t->file) {
      std::fclose(t->file);
      fs::remove(t->temp, ec);
    }
    fail_now(h, true);
    return h;
  }
  std::string url = url_of(path);
  t->https = url.rfind("https://", 0) == 0;
  curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
  return start(std::move(t));
}

void CurlNet::finish(Transfer& t, int curl_code, std::vector<AsyncEvent>& out) {
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  AsyncEvent e;
  e.handle = t.handle;
  e.status = static_cast<int>(status);
  if (!t.download) {
    e.kind = AsyncKind::http;
    // Any HTTP status makes a completed reply: a 404 arrives with its body, and the receiver has
    // to look at the status. A download succeeds only with 200 to 299.
    e.completed = curl_code == CURLE_OK && status > 0;
    if (e.completed) e.body = std::move(t.body);
    out.push_back(std::move(e));
    return;
  }
  e.kind = AsyncKind::download;
  e.finished = true;
  bool ok = curl_code == CURLE_OK && !t.write_failed && !t.too_long && status >= 200 && status < 300;
  // The data is synced before the rename, so that the new name does not reach the disk ahead of
  // the contents. The file is closed even when flushing failed.
  if (t.file && (std::fflush(t.file) != 0 || ::fsync(::fileno(t.file)) != 0)) ok = false;
  if (t.file && std::fclose(t.file) != 0) ok = false;
  t.file = nullptr;
  std::error_code ec;
  if (ok) {
    // The rename replaces an older file in one step, which works because the temporary file lies
    // in the same folder and so on the same file system.
    fs::rename(t.temp, t.dest, ec);
    ok = !ec;
    if (ok) sync_parent_folder(t.dest);
  }
  if (!ok) fs::remove(t.temp, ec);
  e.completed = ok;
  e.bytes = t.bytes;
  // With an unknown total of 0 and 5000 bytes received, the event reports 5000 of 5000.
  e.total = std::max(t.total, t.bytes);
  out.push_back(std::move(e));
}

void CurlNet::poll(std::vector<AsyncEvent>& out) {
  for (auto& e : ready_) out.push_back(std::move(e));
  ready_.clear();
  if (!multi_ || transfers_.empty()) return;
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);

  for (auto& t : transfers_) {
    // The last reported count starts at -1, so the first poll sends a progress event even at 0
    // bytes; later ones go out only when the count has changed.
    if (!t->download || t->bytes == t->reported) continue;
    t->reported = t->bytes;
    AsyncEvent e;
    e.kind = AsyncKind::download;
    e.handle = t->handle;
    e.bytes = t->bytes;
    e.total = t->total;
    out.push_back(std::move(e));
  }

  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    // Both values are copied first, because the message is no longer valid once its easy handle is
    // removed. finish comes before the removal, as it still asks the handle for the status.
    CURL* easy = m->easy_handle;
    int code = m->data.result;
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
    if (it == transfers_.end()) continue;
    finish(**it, code, out);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    curl_easy_cleanup(easy);
    transfers_.erase(it);
  }
}

bool CurlNet::connected() const {
  if (loopback_host(base_url_)) return true;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // One running interface with an IPv4 or IPv6 address is enough. This does not tell whether the
  // server can be reached.
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    int family = i->ifa_addr->sa_family;
    up = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return up;
}

}  // namespace mk::sdl
