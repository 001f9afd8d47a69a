/*
 * Wires the headless parts into one Platform and drives the runtime on simulated time. Members are
 * built in declaration order, so the storage exists before make_net uses it, and real_net_ before
 * platform_ chooses between it and the scripted net.
 */
#include "platform/headless/host.h"

namespace mk::headless {

HeadlessHost::HeadlessHost(std::filesystem::path storage_root, std::filesystem::path app_files, NetFactory make_net)
    : storage(std::move(storage_root), app_files),
      draw(app_files),
      sound(clock),
      net(storage),
      recorder(storage),
      real_net_(make_net ? make_net(storage) : nullptr),
      platform_{input, draw, sound, clock, storage, real_net_ ? *real_net_ : net, dialogs, device, recorder, share, {}, {}},
      runtime_(platform_) {
  platform_.log = [this](const std::string& line) { log_lines.push_back(line); };
}

void HeadlessHost::frames(int n) {
  for (int i = 0; i < n; ++i) {
    // The rate is read anew for each frame; at 60 a frame adds about 16.67 ms.
    clock.advance(1000.0 / runtime_.frame_rate());
    runtime_.run_frame();
  }
}

}  // namespace mk::headless
