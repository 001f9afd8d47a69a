// The catalogue stamp: asks the library server whether its online collection
// changed since the one installed ("lastmm.ini").
#pragma once

#include "core/app.h"
#include "platform/async.h"

namespace mk {

inline constexpr const char* kLastmmFile = "lastmm.ini";

// Sends the stamp request; the caller keeps the handle and hands the reply
// with that handle to handle_lastupdate_reply.
Handle get_lastupdate(App& app);
// A completed reply (any HTTP status): its digits against the stored stamp
// set lastmm to 2 (equal) or to 1 with lastmm1 the new stamp.
void handle_lastupdate_reply(App& app, const AsyncEvent& reply);

}  // namespace mk
