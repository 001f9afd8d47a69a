#include "storage/song_file.h"

namespace mk {

void load_legacy(App& app, const std::string& path) {
  app.pf.log("legacy song not read: " + path);
}

}  // namespace mk
