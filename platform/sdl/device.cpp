/*
 * Starts outside programs without waiting for them and switches the screen saver. Opening an
 * address spawns the opener and keeps its process id; later calls collect the ended ones from that
 * list, so they do not pile up as zombies.
 */
#include "platform/sdl/device.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace mk::sdl {

pid_t spawn_detached(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return -1;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  // The pointers refer to the caller's strings, which must outlive the spawn call below.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser's chatter does not belong in the app's output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with no signal blocked instead of inheriting the mask of the calling thread.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void reap_children(std::vector<pid_t>& children) {
  std::erase_if(children, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A running child gives 0 and stays listed. An error means there is nothing left to wait for,
    // so that id is dropped too.
    return r == pid || r < 0;
  });
}

SdlDevice::~SdlDevice() {
  reap_children(children_);
  if (awake_) SDL_EnableScreenSaver();
}

void SdlDevice::keep_awake(bool on) {
  awake_ = on;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

bool SdlDevice::open_url(const std::string& url) {
  // Only web addresses, and nothing that a terminal or a shell could read
  // as more than one word.
  bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  bool clean = std::none_of(url.begin(), url.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  if (!web || !clean) return false;
  reap_children(children_);
  pid_t pid = spawn_detached(opener_, {url});
  if (pid < 0) return false;
  children_.push_back(pid);
  // True means that the opener started, not that a page was shown.
  return true;
}

int SdlDevice::random_int(int n) {
  if (n <= 0) return 0;
  // Both ends are included: n = 3 gives 0, 1, 2 or 3.
  return std::uniform_int_distribution<int>(0, n)(rng_);
}

}  // namespace mk::sdl
