/*
 * Passes a stored file and its texts to the page's share code. True means only that the file
 * exists and the request was handed over, since the page reports no result.
 */
#include "platform/web/share.h"

#include <emscripten.h>

EM_JS(void, mk_js_share, (const char* path, const char* title, const char* text, const char* mime), {
  MKWeb.share.share(UTF8ToString(path), UTF8ToString(title), UTF8ToString(text), UTF8ToString(mime));
});

namespace mk::web {

bool WebShare::share(const std::string& path, const std::string& title, const std::string& text,
                     const std::string& mime_type) {
  auto real = storage_.resolve(path);
  if (!real || !storage_.exists(path)) return false;
  mk_js_share(real->c_str(), title.c_str(), text.c_str(), mime_type.c_str());
  return true;
}

}  // namespace mk::web
