// The page's app: the whole app on the browser backend. The page's loader
// (page/loader.js) has mounted the storage and preloaded the shipped files
// before main runs; the page's settings come in Module.mkSettings.
#include <emscripten.h>

#include <memory>
#include <string>

#include "core/app.h"
#include "platform/web/host.h"

EM_JS(char*, mk_js_setting, (const char* name), {
  var s = (Module.mkSettings || {})[UTF8ToString(name)];
  if (s === undefined || s === null) return 0;
  return allocateUTF8(String(s));
});

namespace {

// A page setting, or `fallback` when the page gives none.
std::string setting(const char* name, const std::string& fallback) {
  char* s = mk_js_setting(name);
  if (!s) return fallback;
  std::string out(s);
  free(s);
  return out;
}

std::unique_ptr<mk::web::WebHost> host;
std::unique_ptr<mk::App> app;

}  // namespace

int main() {
  mk::Deployment deployment;
  deployment.server_url = setting("server", deployment.server_url);
  deployment.access_value = setting("accessValue", deployment.access_value);
  host = std::make_unique<mk::web::WebHost>(deployment);
  app = std::make_unique<mk::App>(host->platform(), host->runtime());
  // The latency fast path: a press starts its note when it arrives.
  app->play_on_arrival = setting("fastPress", "0") == "1";
  app->start();
  host->run({});
  return 0;
}
