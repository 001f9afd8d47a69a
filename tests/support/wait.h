// Waiting on a condition instead of for a fixed time: frames (or any step)
// until it holds, or the wall clock for what runs in another process.
#pragma once

#include <chrono>
#include <thread>

namespace mk::test {

// Runs `step` until `done` holds, at most `limit` times; whether it held.
template <class Step, class Done>
bool step_until(Step step, Done done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    step();
  }
  return done();
}

// Polls `done` every few milliseconds (running `poll` before each look)
// until it holds or `timeout` passed; whether it held.
template <class Done, class Poll>
bool wait_until(Done done, Poll poll, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    poll();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return wait_until(done, [] {}, timeout);
}

}  // namespace mk::test
