// Asynchronous events: replies that arrive on the frame loop, one at a time,
// each carrying the handle of the request or dialog it answers. An object
// handles only the handles it kept.
#pragma once

#include <string>

#include "platform/types.h"

namespace mk {

enum class AsyncKind { http, download, dialog, recorder };

enum class DialogAnswer { ok, cancel, yes, no };

struct AsyncEvent {
  AsyncKind kind = AsyncKind::http;
  Handle handle = kNoHandle;

  // http: completed is false when no reply came (no connection, time-out);
  // status is the HTTP status, body the reply's body.
  // download: `finished` once the file is complete (completed tells whether
  // it succeeded); before that, progress events with bytes and total.
  bool completed = false;
  bool finished = false;
  int status = 0;
  std::string body;
  long long bytes = 0;
  long long total = 0;

  // dialog: the answer and, for a text input, the text typed.
  DialogAnswer answer = DialogAnswer::ok;
  std::string text;
};

}  // namespace mk
