// The page's app: the whole app on the browser backend. The page's loader
// (page/loader.js) has mounted the storage and preloaded the shipped files
// before main runs; the page's settings come in Module.mkSettings.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/web/host.h"
#include "rhythm/rhythm_catalogue.h"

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

// The sounds the app has in use: every key of the voices that play and the
// rhythm. The page keeps their samples decoded and may let others go.
std::vector<mk::SoundId> sounds_in_use(mk::App& a) {
  std::vector<mk::SoundId> ids(a.InstroName.begin(), a.InstroName.end());
  if (!a.nagmteen.empty()) ids.insert(ids.end(), a.InstroName_.begin(), a.InstroName_.end());
  if (a.ekaaa >= 0) ids.push_back(mk::rhythm_sound(a, a.ekaaa));
  return ids;
}

}  // namespace

int main() {
  mk::Deployment deployment;
  deployment.server_url = setting("server", deployment.server_url);
  deployment.access_value = setting("accessValue", deployment.access_value);
  host = std::make_unique<mk::web::WebHost>(deployment);
  app = std::make_unique<mk::App>(host->platform(), host->runtime());
  // A note starts when its touch or key arrives, as on the desktop (the
  // page's ?fast=0 leaves it to the next frame).
  app->play_on_arrival = setting("fastPress", "1") == "1";
  app->start();
  host->run([] {
    host->set_language(app->lang == 1 ? "en" : "ar");
    host->sound.want(sounds_in_use(*app));
  });
  return 0;
}
