/*
 * Compares the digits of the server's reply with the stamp stored in lastmm.ini and leaves the
 * outcome in app.lastmm, which decides whether an update is offered.
 */
#include "library/catalogue_stamp.h"

#include "platform/ini.h"

namespace mk {

Handle get_lastupdate(App& app) { return app.pf.net.http_get("/quvinet/lastmm.php", kMaxShortReplyBytes); }

void handle_lastupdate_reply(App& app, const AsyncEvent& reply) {
  if (reply.kind != AsyncKind::http || !reply.completed) return;
  std::string digits;
  for (char c : reply.body)
    if (c >= '0' && c <= '9') digits += c;
  IniFile ini(app.storage(), kLastmmFile);
  std::string stored = ini.read_string("lastmm", "lastmm", "");
  if (digits == stored) {
    app.lastmm = 2;
  } else {
    app.lastmm = 1;
    // Kept in memory only; update_o::install_step stores it once the new collection is in place.
    app.lastmm1 = digits;
  }
}

}  // namespace mk
