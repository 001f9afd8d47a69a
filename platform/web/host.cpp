#include "platform/web/host.h"

#include <emscripten.h>

#include <cstdio>

EM_JS(void, mk_js_log, (const char* line), { MKWeb.log(UTF8ToString(line)); });
EM_JS(void, mk_js_language, (const char* lang), { MKText.setLanguage(UTF8ToString(lang)); });
EM_JS(void, mk_js_frame_done, (double ms, int calls, int present), { MKWeb.frameDone(ms, calls, present !== 0); });

namespace mk::web {

namespace {

WebHost* g_host = nullptr;

// The browser calls at its display's rate (60, 90, 120 a second...); the
// app's frames run at the runtime's frame rate, as many as the clock says
// are due, since its timers and rules count frames: a page that cannot keep
// up (a slow phone) runs two or more frames in one call and draws only the
// last. A call comes at most kEarlyMs before a frame is due and still runs
// it (the display's rate jitters).
constexpr double kEarlyMs = 2;
// Further behind than this many frames (a quarter of a second: the page
// was hidden, the tab stalled) the frames are not made up: the clock of
// frames starts afresh.
constexpr int kMaxCatchUp = 15;
double g_next_frame_ms = -1;

void loop_frame() {
  if (!g_host) return;
  const double now = g_host->clock.now_ms();
  const double period = 1000.0 / g_host->runtime().frame_rate();
  if (g_next_frame_ms >= 0 && now < g_next_frame_ms - kEarlyMs) return;
  int due = g_next_frame_ms < 0 ? 1 : 1 + static_cast<int>((now + kEarlyMs - g_next_frame_ms) / period);
  if (g_next_frame_ms < 0 || due > kMaxCatchUp) {
    due = 1;
    g_next_frame_ms = now;
  }
  for (int i = 0; i < due; ++i) {
    g_host->draw.set_present(i == due - 1);
    g_host->frame();
  }
  g_next_frame_ms += due * period;
}

}  // namespace

WebHost* WebHost::current() { return g_host; }

WebHost::WebHost(const Deployment& deployment)
    : storage(kStorageRoot, kAppFiles),
      draw(storage),
      sound(clock),
      net(storage, deployment.server_url),
      recorder(storage),
      share(storage),
      platform_{input, draw, sound, clock, storage, net, dialogs, device, recorder, share,
                deployment, {}},
      runtime_(platform_) {
  platform_.log = [](const std::string& line) { mk_js_log(line.c_str()); };
  g_host = this;
}

WebHost::~WebHost() {
  if (g_host == this) g_host = nullptr;
}

void WebHost::frame() {
  if (before_frame_) before_frame_();
  const double start = clock.now_ms();
  // A dialog that opened lifts the fingers on the app: it takes the input.
  if (dialogs.active() && !dialog_shown_) input.release_all();
  dialog_shown_ = dialogs.active();
  runtime_.run_frame();
  last_frame_ms_ = clock.now_ms() - start;
  mk_js_frame_done(last_frame_ms_, draw.last_frame_calls(), draw.presents() ? 1 : 0);
}

void WebHost::set_language(const std::string& lang) {
  if (lang == language_) return;
  language_ = lang;
  mk_js_language(lang.c_str());
}

void WebHost::run(std::function<void()> before_frame) {
  before_frame_ = std::move(before_frame);
  // The browser's display rate (0): one frame per animation frame.
  emscripten_set_main_loop(loop_frame, 0, false);
}

}  // namespace mk::web

// The page's callbacks (js/*.js call them through Module._mk_web_*).
extern "C" {

EMSCRIPTEN_KEEPALIVE void mk_web_pointer(int kind, int id, int phase, float x, float y) {
  using namespace mk::web;
  if (auto* h = WebHost::current(); h && !h->dialogs.active())
    h->input.handle(static_cast<PointerKind>(kind), id, static_cast<PointerPhase>(phase), x, y);
}

// The screen on show, for the page's tests and statistics.
EMSCRIPTEN_KEEPALIVE const char* mk_web_screen() {
  auto* h = mk::web::WebHost::current();
  return h ? h->runtime().screen().c_str() : "";
}

// 1 when the key plays (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int mk_web_key(const char* name, int down, int repeat, int modifier) {
  auto* h = mk::web::WebHost::current();
  if (!h || h->dialogs.active()) return 0;
  return h->input.key(name, down != 0, repeat != 0, modifier != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void mk_web_release_all() {
  if (auto* h = mk::web::WebHost::current()) h->input.release_all();
}

EMSCRIPTEN_KEEPALIVE void mk_web_sound_ended(double instance) {
  if (auto* h = mk::web::WebHost::current()) h->sound.ended(static_cast<mk::InstanceId>(instance));
}

EMSCRIPTEN_KEEPALIVE void mk_web_http_reply(int handle, int completed, int status, const char* body,
                                            int len) {
  if (auto* h = mk::web::WebHost::current())
    h->net.reply(handle, completed != 0, status, std::string(body ? body : "", body ? len : 0));
}

EMSCRIPTEN_KEEPALIVE void mk_web_download_progress(int handle, double bytes, double total) {
  if (auto* h = mk::web::WebHost::current())
    h->net.progress(handle, static_cast<long long>(bytes), static_cast<long long>(total));
}

EMSCRIPTEN_KEEPALIVE void mk_web_download_done(int handle, int ok, const char* bytes, int len) {
  if (auto* h = mk::web::WebHost::current())
    h->net.downloaded(handle, ok != 0, std::string_view(bytes ? bytes : "", bytes ? len : 0));
}

EMSCRIPTEN_KEEPALIVE void mk_web_dialog_answer(int handle, int answer, const char* text) {
  if (auto* h = mk::web::WebHost::current())
    h->dialogs.answered(handle, static_cast<mk::DialogAnswer>(answer), text ? text : "");
}

EMSCRIPTEN_KEEPALIVE void mk_web_recorded(const char* bytes, int len) {
  if (auto* h = mk::web::WebHost::current())
    h->recorder.recorded(std::string_view(bytes ? bytes : "", bytes ? len : 0));
}

EMSCRIPTEN_KEEPALIVE void mk_web_playback_ended() {
  if (auto* h = mk::web::WebHost::current()) h->recorder.playback_ended();
}

}  // extern "C"
