/*
 * Supplies the parts of a scenario run that differ when a server address is given: the network
 * backend, the deployment settings and the pacing of frames and waits.
 */
#include "apps/scenario/real_network.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#ifdef MK_HAVE_CURL_NET
#include "platform/sdl/curl_net.h"
#endif

namespace mk {

headless::HeadlessHost::NetFactory real_network(const ScenarioOptions& options) {
  if (options.server_url.empty()) return {};
#ifdef MK_HAVE_CURL_NET
  // The lambda keeps its own copy, so the factory does not depend on the lifetime of the options.
  std::string url = options.server_url;
  return [url](Storage& storage) -> std::unique_ptr<Net> { return std::make_unique<sdl::CurlNet>(storage, url); };
#else
  throw std::runtime_error("this build has no real network backend (--server-url needs libcurl)");
#endif
}

void apply_deployment(const ScenarioOptions& options, Deployment& deployment) {
  if (!options.server_url.empty()) deployment.server_url = options.server_url;
  if (!options.access_value.empty()) deployment.access_value = options.access_value;
}

void run_frames(headless::HeadlessHost& host, int n, bool real_time) {
  if (!real_time) {
    host.frames(n);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / host.runtime().frame_rate()));
  auto next = Clock::now();
  for (int i = 0; i < n; ++i) {
    // Each deadline counts from the one before, not from the current time, so a slow frame does
    // not delay the later ones: after an overrun sleep_until returns at once until the schedule is
    // met again.
    next += frame;
    std::this_thread::sleep_until(next);
    host.frames(1);
  }
}

void run_wait(headless::HeadlessHost& host, double ms, bool real_time) {
  if (real_time) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
  host.wait(ms);
}

}  // namespace mk
