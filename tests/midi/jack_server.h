// A JACK server of a test's own: jackd with its dummy backend under a name
// no other test run uses, and a small JACK client with a MIDI output and a
// MIDI input port, to play into the app and hear what it sends. Clients are
// opened and closed under the app backend's lock for it.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/rtmidi_midi.h"

extern char** environ;

namespace mk::test {

class JackServer {
 public:
  // Names the server (JACK_DEFAULT_SERVER of this process, for every client
  // in it) and, unless `start_now` is false, starts it.
  explicit JackServer(int period = 256, bool start_now = true) : period_(period) {
    // The probing below fails until the server is up: not worth a line each.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    name_ = "mk-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}() % 100000);
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    if (start_now) start();
  }
  ~JackServer() { stop(); }

  // Starts jackd (48 kHz, `period` frames a cycle) and, with `wait`, waits
  // (at most 10 s) until it takes clients.
  bool start(bool wait = true) {
    stop();
    std::vector<std::string> args = {"jackd", "-n", name_, "-r", "-d", "dummy", "-r", "48000", "-p", std::to_string(period_)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "jackd", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    if (pid_ <= 0) return false;
    if (!wait) return true;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard<std::mutex> jack(RtMidiBackend::jack_clients_mutex());
        jack_status_t st;
        jack_client_t* c = jack_client_open("mk-probe", JackNoStartServer, &st);
        if (c) {
          jack_client_close(c);
          up_ = true;
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Ends the server (as a user quitting it would) and waits for it.
  void stop() {
    if (pid_ <= 0) return;
    resume();
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    up_ = false;
  }
  // Freezes the server (it answers no client) and lets it go on.
  void pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
  }
  void resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
  }
  bool up() const { return up_; }
  const std::string& name() const { return name_; }

 private:
  int period_;
  std::string name_;
  pid_t pid_ = -1;
  bool up_ = false;
};

// A JACK client with MIDI ports "out" (to the app) and "in" (from it).
class JackPeer {
 public:
  explicit JackPeer(const char* name) {
    // A busy machine (other servers starting) can refuse a first try.
    for (int i = 0; i < 50 && !client_; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard<std::mutex> jack(RtMidiBackend::jack_clients_mutex());
      jack_status_t st;
      client_ = jack_client_open(name, JackNoStartServer, &st);
    }
    if (!client_) return;
    std::lock_guard<std::mutex> jack(RtMidiBackend::jack_clients_mutex());
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackPeer::process, this);
    jack_set_xrun_callback(client_, [](void* arg) {
      static_cast<JackPeer*>(arg)->xruns_.fetch_add(1);
      return 0;
    }, this);
    jack_on_shutdown(client_, [](void* arg) {
      auto* self = static_cast<JackPeer*>(arg);
      self->server_gone_ = true;
      { std::lock_guard<std::mutex> lock(self->mutex_); }
      self->changed_.notify_all();
    }, this);
    jack_set_port_connect_callback(client_, [](jack_port_id_t, jack_port_id_t, int, void* arg) {
      auto* self = static_cast<JackPeer*>(arg);
      { std::lock_guard<std::mutex> lock(self->mutex_); }  // a waiter is waiting or sees the change
      self->changed_.notify_all();
    }, this);
    if (jack_activate(client_) != 0) {
      jack_client_close(client_);
      client_ = nullptr;
    }
  }
  ~JackPeer() { close(); }
  // Leaves the server, as a controller unplugged.
  // Leaves the server; a client whose server went away is only closed.
  void close() {
    if (!client_) return;
    std::lock_guard<std::mutex> jack(RtMidiBackend::jack_clients_mutex());
    if (!server_gone_) jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
  }
  bool ok() const { return client_ && out_ && in_; }
  // Waits until the client has heard that its server went away.
  bool wait_server_gone(int timeout_ms = 15000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return server_gone_.load(); });
  }
  std::string out_name() const { return jack_port_name(out_); }
  std::string in_name() const { return jack_port_name(in_); }
  jack_client_t* client() { return client_; }

  // Sent in the next cycle, in order.
  void send(std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    outbox_.push_back(std::move(bytes));
  }
  std::vector<std::vector<uint8_t>> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return inbox_;
  }
  // Waits (at most `timeout_ms`) until `done(received())` holds; woken by
  // each cycle that received something and each connection made.
  bool wait_received(const std::function<bool(const std::vector<std::vector<uint8_t>>&)>& done,
                     int timeout_ms = 15000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return done(inbox_); });
  }
  // Whether the app has connected a port to our output; waits for it.
  bool out_connected() const { return client_ && jack_port_connected(out_) > 0; }
  bool wait_out_connected(int timeout_ms = 15000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return out_connected(); });
  }
  // When the last message left for the app: the steady clock read in the
  // cycle that wrote it (the MIDI event's own timestamp), in nanoseconds.
  int64_t last_sent_ns() const { return sent_ns_.load(std::memory_order_acquire); }
  // Cycles the server reported late (an overloaded machine may drop MIDI then).
  int xruns() const { return xruns_.load(); }

 private:
  static int process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<JackPeer*>(arg);
    void* out = jack_port_get_buffer(self->out_, n);
    jack_midi_clear_buffer(out);
    void* in = jack_port_get_buffer(self->in_, n);
    // A test's lock: the cycle skips a turn rather than wait.
    std::unique_lock<std::mutex> lock(self->mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return 0;
    for (auto& m : self->outbox_) jack_midi_event_write(out, 0, m.data(), m.size());
    if (!self->outbox_.empty())
      self->sent_ns_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_release);
    self->outbox_.clear();
    jack_nframes_t count = jack_midi_get_event_count(in);
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, in, i) == 0) self->inbox_.emplace_back(e.buffer, e.buffer + e.size);
    }
    lock.unlock();
    if (count > 0) self->changed_.notify_all();
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* out_ = nullptr;
  jack_port_t* in_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<uint8_t>> outbox_, inbox_;
  std::atomic<int64_t> sent_ns_{0};
  std::atomic<int> xruns_{0};
  std::atomic<bool> server_gone_{false};
};

}  // namespace mk::test
