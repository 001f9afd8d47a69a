#include "platform/web/device.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

EM_JS(void, mk_js_keep_awake, (int on), { MKWeb.device.keepAwake(on !== 0); });
EM_JS(int, mk_js_open_url, (const char* url), { return MKWeb.device.openUrl(UTF8ToString(url)) ? 1 : 0; });
EM_JS(int, mk_js_os, (), { return MKWeb.device.os(); });

namespace mk::web {

WebDevice::WebDevice() : rng_(static_cast<unsigned>(emscripten_get_now() * 1000)) {}

void WebDevice::keep_awake(bool on) { mk_js_keep_awake(on ? 1 : 0); }

bool WebDevice::open_url(const std::string& url) {
  // Only web addresses leave the page.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  return mk_js_open_url(url.c_str()) != 0;
}

int WebDevice::random_int(int n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n)(rng_);
}

// The page may ask for what a permission stands for when it is used; the
// storage is the page's own.
bool WebDevice::has_permission(const std::string&) { return true; }

std::string WebDevice::os_name() const {
  switch (mk_js_os()) {
    case 1:
      return "android";
    case 2:
      return "ios";
    default:
      return "desktop";
  }
}

}  // namespace mk::web
